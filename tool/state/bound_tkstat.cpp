/*
 * Defines each library entry of TkStatApi through the entry list in tkstat_entries.inc. Each
 * method calls Bind, which loads the library on the first call of any entry, looks the entry up by
 * name and caches its address in that entry's slot. Failures throw LibraryUnbound through Fail.
 */
#include "state/bound_tkstat.h"

#include "state/text.h"

namespace updtool {

template <typename Fn>
Fn BoundTkStat::Bind(Fn& slot, const char* name) {
  // A cached slot is returned without touching the loader again.
  if (slot != nullptr) return slot;
  if (module_ == nullptr) {
    module_ = loader_.Load(kLibraryFile);
    // module_ stays null after a failed load, so the next call tries to load again.
    if (module_ == nullptr) {
      const std::string missing = loader_.MissingFile(kLibraryFile);
      // Fail does not return, so the dependency message below is built only when the missing file
      // is not the library itself.
      if (missing == kLibraryFile) Fail(kCannotLoadLibraryMessage, kLibraryFile);
      Fail(Text(kCannotLoadLibraryMessage) + Widen(kLibraryFile) + kMissingDependencyMessage +
               Widen(missing) + kMissingDependencyTail,
           {});
    }
  }
  const EntryAddress address = loader_.Find(module_, name);
  // A failed lookup throws before the slot is set, so the slot stays null and the next call looks
  // again.
  if (address == nullptr) Fail(kCannotFindEntryMessage, name);
  slot = reinterpret_cast<Fn>(address);
  return slot;
}

void BoundTkStat::Fail(std::u16string_view message, std::string_view name) {
  throw LibraryUnbound{Text(message) + Widen(name)};
}

// The arguments as the library takes them: the port name in the platform's
// wide type, UTF-16 on every platform the tool runs on.
#define TK_BOUND_ARGS_kInit reinterpret_cast<const TkWChar*>(portName)
#define TK_BOUND_ARGS_kPort TK_ARGS_kPort
#define TK_BOUND_ARGS_kText TK_ARGS_kText
#define TK_BOUND_ARGS_kValue TK_ARGS_kValue
#define TK_BOUND_ARGS_kData TK_ARGS_kData
#define TK_BOUND_ARGS_kBlocks TK_ARGS_kBlocks
#define TK_BOUND_ARGS_kCommandEx TK_ARGS_kCommandEx

// Each entry method calls Bind with its own name##_ slot and its name as text, then calls the
// bound address with the shape's arguments.
#define TK_TOOL_X(name, core, shape)                    \
  std::int32_t BoundTkStat::name(TK_PARAMS_##shape) {   \
    return Bind(name##_, #name)(TK_BOUND_ARGS_##shape); \
  }
#define TKSTAT_ENTRY TK_TOOL_ROW
#include "tkstat_entries.inc"
#undef TKSTAT_ENTRY
#undef TK_TOOL_X

}  // namespace updtool
