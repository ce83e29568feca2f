// The library bound at run time: "tkstat.dll" is loaded at the first call of
// any entry, and each entry is looked up by its name at its own first call;
// later calls use the address found then. A library or an entry that cannot
// be found throws LibraryUnbound with the message to show; the logic shows
// it and ends the program.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "state/tkstat_api.h"
#include "tkstat.h"

namespace updtool {

using ModuleHandle = void*;
using EntryAddress = void (*)();

// The platform's loader (LoadLibrary/GetProcAddress on Windows).
class ModuleLoader {
 public:
  virtual ~ModuleLoader() = default;
  // Loads a library by its file name, searched for in the platform's usual
  // way. Null when it cannot be loaded.
  virtual ModuleHandle Load(const char* fileName) = 0;
  // The address of the entry `name` of a loaded library; null when absent.
  virtual EntryAddress Find(ModuleHandle module, const char* name) = 0;
  // After Load(fileName) failed: the file that was missing, the library
  // itself (the default) or a library it needs in order to load.
  virtual std::string MissingFile(const char* fileName) { return fileName; }
};

inline constexpr char kLibraryFile[] = "tkstat.dll";
// The start of the message shown when the library or one of its entries
// cannot be bound.
inline constexpr char16_t kCannotLoadLibraryMessage[] = u"Cannot load the library ";
inline constexpr char16_t kCannotFindEntryMessage[] = u"Cannot find the library entry ";
// Follows the library's name when it is there but what it needs is not.
inline constexpr char16_t kMissingDependencyMessage[] = u": it needs ";
inline constexpr char16_t kMissingDependencyTail[] = u", which is missing or cannot be loaded.";

class BoundTkStat final : public TkStatApi {
 public:
  explicit BoundTkStat(ModuleLoader& loader) : loader_(loader) {}

#define TK_TOOL_X(name, core, shape) std::int32_t name(TK_PARAMS_##shape) override;
#define TKSTAT_ENTRY TK_TOOL_ROW
#include "tkstat_entries.inc"
#undef TKSTAT_ENTRY
#undef TK_TOOL_X

 private:
  // The entry's address, bound at its first call. Types come from the
  // library's own header, so they carry its calling convention.
  template <typename Fn>
  Fn Bind(Fn& slot, const char* name);
  [[noreturn]] void Fail(std::u16string_view message, std::string_view name);

  ModuleLoader& loader_;
  ModuleHandle module_ = nullptr;

  // Each entry's address, bound at its first call.
#define TK_TOOL_X(name, core, shape) decltype(&::name) name##_ = nullptr;
#define TKSTAT_ENTRY TK_TOOL_ROW
#include "tkstat_entries.inc"
#undef TKSTAT_ENTRY
#undef TK_TOOL_X
};

}  // namespace updtool
