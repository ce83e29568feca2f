// The update history: one JSON line per update, appended to a file in the
// user's local application data, and read back by `tkstat history`. Also the
// conversions every JSON text of the programs goes through.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "state/update_record.h"

namespace updtool::history {

// The version of the JSON documents the programs write (history lines and
// tkstat's output). Raised when a field changes meaning or goes away; new
// fields may appear without it.
inline constexpr int kSchemaVersion = 1;

// UTF-8 of the tool's UTF-16 text; an unpaired surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view text);
// UTF-16 of UTF-8 text (command-line arguments); bytes that are not UTF-8
// become U+FFFD.
Text FromUtf8(std::string_view text);

const char* ResultName(UpdateResult result);

// The record as JSON: the fields of a history line, without the schema.
nlohmann::ordered_json RecordJson(const UpdateRecord& record);

// One history line: the schema version and the record, on one line ending
// in '\n', valid UTF-8 whatever the texts hold.
std::string HistoryLine(const UpdateRecord& record);

struct HistoryContents {
  std::vector<nlohmann::ordered_json> records;
  // Line numbers (from 1) of lines that are not a record; a line cut short
  // by a crash is one. Empty lines are skipped silently.
  std::vector<std::size_t> damagedLines;
};
HistoryContents ReadHistory(std::string_view content);

// The time now, UTC, ISO 8601 with seconds ("2026-12-12T21:45:44Z").
std::string UtcNow();

}  // namespace updtool::history
