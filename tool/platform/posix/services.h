// The POSIX implementations of the tool's services, for tkstat built
// natively (tests, and trying the verbs on a Linux machine): the installed
// printers from a file, the clock, the program's folder and its files, the
// loader that binds libtkstat.so, the console; and the one bundle of them,
// with the update guard and the history file.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/posix/history_file.h"
#include "platform/posix/update_guard.h"
#include "state/bound_tkstat.h"
#include "state/clock.h"
#include "state/console.h"
#include "state/event_log.h"
#include "state/files.h"
#include "state/platform.h"
#include "state/spooler.h"

namespace updtool::posix {

// The printers named by the file in TK_PRINTERS, one a line: device name,
// tab, port, tab, the spooler's attribute bits in hexadecimal (800:
// bidirectional support, 400: working offline). None without it.
class FileSpooler final : public Spooler {
 public:
  // `warn` hears, at the first listing, why there is no list of printers
  // (TK_PRINTERS not set, or its file unreadable): none are installed then.
  explicit FileSpooler(std::function<void(const std::string&)> warn = {});
  std::vector<Text> DeviceNames() override;
  bool OpenPrinter(const std::string& name, PrinterHandle* handle) override;
  std::uint32_t Info5Size(PrinterHandle handle) override;
  bool GetInfo5(PrinterHandle handle, std::uint32_t size, PrinterInfo5* info) override;
  void ClosePrinter(PrinterHandle handle) override;
  // The host's code page is UTF-8 here.
  std::string ToHostCodePage(std::u16string_view text) override;
  Text FromHostCodePage(std::string_view bytes) override;

 private:
  struct Printer {
    std::string name;
    std::string port;
    std::uint32_t attributes = 0;
  };
  std::vector<Printer> printers_;
  std::function<void(const std::string&)> warn_;
  std::string problem_;  // why there is no list; empty when there is one
};

class PosixClock final : public Clock {
 public:
  void Sleep(std::uint32_t ms) override;
  std::uint64_t NowMs() override;
};

// The tool's folder is the program's; paths joined with "\" by the tool are
// read with "/".
class PosixFiles final : public Files {
 public:
  Text ToolDirectory() override;
  PathKind KindOf(const Text& path) override;
  std::unique_ptr<ReadableFile> OpenForRead(const Text& path) override;
};

// libtkstat.so from the program's folder, whatever name the caller asks for
// (the emulated printer's libtkmon.so lies beside it).
class PosixLoader final : public ModuleLoader {
 public:
  ModuleHandle Load(const char* fileName) override;
  EntryAddress Find(ModuleHandle module, const char* name) override;
  std::string MissingFile(const char* fileName) override;
};

// Standard output and error; a question is asked only when standard input
// is a terminal. Interrupts: see CatchInterrupts.
class PosixConsole final : public Console {
 public:
  void Out(std::string_view text) override;
  void Err(std::string_view text) override;
  bool ErrIsConsole() override;
  std::optional<bool> Confirm(std::string_view question) override;
  bool TakeInterrupt() override;
};

// There is no Windows Event Log here; a deployment on Linux judges tkstat
// by its exit code and JSON, and the history keeps the record.
class NoEventLog final : public EventLog {
 public:
  bool Report(const Event&, std::string*) override { return true; }
};

// SIGINT and SIGTERM, while this process holds the update guard, are kept
// for the console's TakeInterrupt: the update ends where END could end it,
// and says so. Before and after, they end the process as usual.
void CatchInterrupts();

// The platform of the native tkstat: `window` is its window on the console,
// `console` that console, and `onHistoryError` hears of history records that
// could not be written.
class PosixPlatform {
 public:
  PosixPlatform(Window& window, Console* console,
                std::function<void(const std::string&)> onHistoryError)
      : spooler_([console](const std::string& why) {
          if (console != nullptr) console->Err("tkstat: " + why + "; no printers are installed\n");
        }),
        api_(loader_),
        history_(std::move(onHistoryError)),
        platform_{spooler_, files_, clock_, api_, guard_, history_, window, events_, console} {}
  PosixPlatform(const PosixPlatform&) = delete;
  PosixPlatform& operator=(const PosixPlatform&) = delete;

  Platform& platform() { return platform_; }

 private:
  FileSpooler spooler_;
  PosixClock clock_;
  PosixFiles files_;
  PosixLoader loader_;
  BoundTkStat api_;
  PosixUpdateGuard guard_;
  PosixHistoryFile history_;
  NoEventLog events_;
  Platform platform_;
};

}  // namespace updtool::posix
