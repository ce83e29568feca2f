// The update history: one JSON line per update, appended to a file in the
// user's local application data, and read back by `tkstat history`. Also the
// conversions every JSON text of the programs goes through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "state/text.h"
#include "state/update_record.h"

namespace updtool::history {

// The version of the JSON documents the programs write (history lines and
// tkstat's output). Raised when a field changes meaning or goes away; new
// fields may appear without it.
inline constexpr int kSchemaVersion = 1;

const char* ResultName(UpdateResult result);

// The carry-over's field: null when start-up did not ask for it, "carried",
// or "not carried: " and why.
nlohmann::ordered_json PrintPositionJson(const std::optional<PposCarry>& carry);

// The record as JSON: the fields of a history line, without the schema.
nlohmann::ordered_json RecordJson(const UpdateRecord& record);
// The record as a document of its own: the schema, then its fields; what a
// history line holds and what tkstat's update reports.
nlohmann::ordered_json RecordDocument(const UpdateRecord& record);

// One history line: the schema version and the record, on one line ending
// in '\n', valid UTF-8 whatever the texts hold.
std::string HistoryLine(const UpdateRecord& record);

// Reads a history handed over in pieces of any size (as it is read from its
// file), line by line: only the line being read is held. Each record goes
// to `record` as it is found, and each damaged line's number to `damaged`.
class HistoryReader {
 public:
  using RecordSink = std::function<void(nlohmann::ordered_json&&)>;
  using DamagedSink = std::function<void(std::size_t line)>;
  HistoryReader(RecordSink record, DamagedSink damaged)
      : record_(std::move(record)), damaged_(std::move(damaged)) {}
  void Feed(std::string_view piece);
  // The last line, when the history does not end in a line end.
  void Finish();

 private:
  void Line(std::string_view line);

  RecordSink record_;
  DamagedSink damaged_;
  std::string partial_;
  std::size_t number_ = 0;
};

struct HistoryContents {
  std::vector<nlohmann::ordered_json> records;
  // Line numbers (from 1) of lines that are not a record; a line cut short
  // by a crash is one. Empty lines are skipped silently.
  std::vector<std::size_t> damagedLines;
};
HistoryContents ReadHistory(std::string_view content);

// The open history file, as an append needs it. The caller holds the file
// for itself (a lock) while AppendLine runs.
class AppendTarget {
 public:
  virtual ~AppendTarget() = default;
  // The file's length in bytes; -1 when it cannot be told.
  virtual std::int64_t Size() = 0;
  // The byte at `offset`, or nothing when it cannot be read.
  virtual std::optional<char> ByteAt(std::int64_t offset) = 0;
  // Writes `bytes` at the end of the file. How many were written: fewer on
  // a full disk, -1 when none could be.
  virtual std::int64_t WriteAtEnd(std::string_view bytes) = 0;
  // Cuts the file back to `length` bytes.
  virtual bool Truncate(std::int64_t length) = 0;
  // Why the last operation failed, in a few words ("No space left on device").
  virtual std::string LastError() = 0;
};

// Appends `line` (ending in '\n') as a line of its own: after a line end is
// put first where the file does not end in one (a line cut short before).
// A write cut short is undone, the file cut back to its old length, so that
// no half line stays. Empty when done, else why not.
std::string AppendLine(AppendTarget& file, std::string_view line);

// The time now, UTC, ISO 8601 with seconds ("2026-12-12T21:45:44Z").
std::string UtcNow();

}  // namespace updtool::history
