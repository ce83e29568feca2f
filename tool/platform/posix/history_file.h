// The update history file of the native tkstat, in the user's state folder.
#pragma once

#include <functional>
#include <string>

#include "state/history_store.h"

namespace updtool::posix {

// $XDG_STATE_HOME/hrupdater/history.jsonl (~/.local/state without it). Each
// record is one line written with one append under an exclusive lock,
// undone when cut short; a record that cannot be written goes to `onError`.
class PosixHistoryFile final : public HistoryStore {
 public:
  explicit PosixHistoryFile(std::function<void(const std::string&)> onError)
      : onError_(std::move(onError)) {}
  std::string UtcNow() override;
  void Append(const UpdateRecord& record) override;
  HistoryRead Read(const std::function<void(std::string_view)>& piece, std::string* why) override;
  std::string Location() override;

 private:
  std::function<void(const std::string&)> onError_;
};

}  // namespace updtool::posix
