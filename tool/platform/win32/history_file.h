// The update history file that UpdTool and tkstat share, in the user's
// local application data.
#pragma once

#include <functional>
#include <string>

#include "state/history_store.h"

namespace updtool::win32 {

// %LOCALAPPDATA%\HrUpdater\history.jsonl. Each record is one line written
// with one append, undone when cut short; a record that cannot be written
// goes to `onError`.
class Win32HistoryFile final : public HistoryStore {
 public:
  explicit Win32HistoryFile(std::function<void(const std::string&)> onError)
      : onError_(std::move(onError)) {}
  std::string UtcNow() override;
  void Append(const UpdateRecord& record) override;
  HistoryRead Read(const std::function<void(std::string_view)>& piece, std::string* why) override;
  std::string Location() override;

 private:
  std::function<void(const std::string&)> onError_;
};

}  // namespace updtool::win32
