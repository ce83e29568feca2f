// What UpdTool and tkstat share on a PC beyond the library: the machine-wide
// guard that lets one update run at a time, and the update history file in
// the user's local application data.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "cli/console.h"

namespace updtool::win32 {

// The machine-wide guard: a named mutex in the global namespace, so that an
// update run by a deployment system's session counts too. Taken for the
// rest of the process.
class Win32MachineGuard final : public cli::MachineGuard {
 public:
  bool Acquire() override;
  // Whether this process holds it.
  static bool Held();
};

// %LOCALAPPDATA%\HrUpdater\history.jsonl. Each record is one line written
// with one append, undone when cut short; a record that cannot be written
// goes to `onError`.
class Win32HistoryFile final : public cli::HistoryStore {
 public:
  explicit Win32HistoryFile(std::function<void(const std::string&)> onError)
      : onError_(std::move(onError)) {}
  std::string UtcNow() override;
  void Append(const UpdateRecord& record) override;
  cli::HistoryRead Read(const std::function<void(std::string_view)>& piece,
                        std::string* why) override;
  std::string Location() override;

 private:
  std::function<void(const std::string&)> onError_;
};

}  // namespace updtool::win32
