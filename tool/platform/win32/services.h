// The Win32 implementations of the tool's services: spooler (winspool),
// clock (Sleep), files (the executable's folder, raw reads) and the loader
// that binds tkstat.dll; and the one bundle of them, with the update guard
// and the history file, that both Windows programs run on.
#pragma once

#include <functional>
#include <string>

#include "platform/win32/event_log.h"
#include "platform/win32/history_file.h"
#include "platform/win32/update_guard.h"
#include "state/bound_tkstat.h"
#include "state/clock.h"
#include "state/files.h"
#include "state/platform.h"
#include "state/spooler.h"

namespace updtool::win32 {

class Win32Spooler final : public Spooler {
 public:
  std::vector<Text> DeviceNames() override;
  bool OpenPrinter(const std::string& name, PrinterHandle* handle) override;
  std::uint32_t Info5Size(PrinterHandle handle) override;
  bool GetInfo5(PrinterHandle handle, std::uint32_t size, PrinterInfo5* info) override;
  void ClosePrinter(PrinterHandle handle) override;
  std::string ToHostCodePage(std::u16string_view text) override;
  Text FromHostCodePage(std::string_view bytes) override;
};

class Win32Clock final : public Clock {
 public:
  void Sleep(std::uint32_t ms) override;
  std::uint64_t NowMs() override;
};

class Win32Files final : public Files {
 public:
  Text ToolDirectory() override;
  PathKind KindOf(const Text& path) override;
  std::unique_ptr<ReadableFile> OpenForRead(const Text& path) override;
};

// Loads libraries from the executable's folder or the system folders only,
// never from the current folder or PATH.
class Win32Loader final : public ModuleLoader {
 public:
  ModuleHandle Load(const char* fileName) override;
  EntryAddress Find(ModuleHandle module, const char* name) override;
  // tkstat.dll beside the program that would not load: its monitor,
  // TKMON.DLL, when that cannot be loaded either.
  std::string MissingFile(const char* fileName) override;
};

// The platform of a Windows program: `window` is the program's window (it
// also tells when the library cannot be bound), `console` its console if it
// has one, and `onHistoryError` hears of history records that could not be
// written.
class Win32Platform {
 public:
  Win32Platform(Window& window, Console* console,
                std::function<void(const std::string&)> onHistoryError)
      : api_(loader_), history_(std::move(onHistoryError)), platform_{spooler_, files_,  clock_,
                                                                      api_,     guard_,  history_,
                                                                      window,   events_, console} {}
  Win32Platform(const Win32Platform&) = delete;
  Win32Platform& operator=(const Win32Platform&) = delete;

  Platform& platform() { return platform_; }

 private:
  Win32Spooler spooler_;
  Win32Clock clock_;
  Win32Files files_;
  Win32Loader loader_;
  BoundTkStat api_;
  Win32UpdateGuard guard_;
  Win32HistoryFile history_;
  Win32EventLog events_;
  Platform platform_;
};

// The executable's folder, without a trailing separator.
std::wstring ExecutableDirectory();

}  // namespace updtool::win32
