// The update history in memory: the records as appended, and the bytes the
// history file would hold, read back as the file would be.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "history/history.h"
#include "state/history_store.h"

namespace updtool::testing {

class MemoryHistory final : public HistoryStore {
 public:
  std::string UtcNow() override { return "2026-12-12T10:00:00Z"; }
  void Append(const UpdateRecord& record) override {
    records.push_back(record);
    file += history::HistoryLine(record);
  }
  // Handed on in small pieces, so that lines cross them.
  HistoryRead Read(const std::function<void(std::string_view)>& piece, std::string* why) override {
    if (unreadable) {
      *why = "the update history cannot be read";
      return HistoryRead::kUnreadable;
    }
    if (file.empty()) return HistoryRead::kNoHistory;
    for (std::size_t at = 0; at < file.size(); at += 7) piece(std::string_view(file).substr(at, 7));
    return HistoryRead::kRead;
  }
  std::string Location() override { return "/state/hrupdater/history.jsonl"; }

  std::vector<UpdateRecord> records;
  std::string file;  // one JSON line per record
  bool unreadable = false;
};

}  // namespace updtool::testing
