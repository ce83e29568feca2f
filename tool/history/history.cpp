/*
 * Turns an UpdateRecord into one JSON object per line of the history file and reads such a file
 * back. RecordDocument puts the schema first and RecordJson's fields after it in a fixed order,
 * and HistoryLine dumps the result as one line. HistoryReader splits pieces of any size into
 * lines. It carries an unfinished line across Feed calls until a newline or Finish, then hands
 * each record or damaged line number to its callbacks. AppendLine adds a line at the file's end
 * and removes a partial write.
 */
#include "history/history.h"

#include <chrono>
#include <ctime>

namespace updtool::history {
namespace {

using json = nlohmann::ordered_json;

// Empty text is written as null, not as "".
json TextOrNull(const Text& text) {
  return text.empty() ? json(nullptr) : json(ToUtf8(text));
}

}  // namespace

const char* ResultName(UpdateResult result) {
  switch (result) {
    case UpdateResult::kDone:
      return "done";
    case UpdateResult::kStopped:
      return "stopped";
    case UpdateResult::kEnded:
      return "ended";
    case UpdateResult::kRunning:
      break;
  }
  return "running";
}

json PrintPositionJson(const std::optional<PposCarry>& carry) {
  // No carry or kNotAsked gives null, kCarried gives "carried", and any other value gives "not
  // carried: " followed by its reason.
  if (!carry || *carry == PposCarry::kNotAsked) return nullptr;
  if (*carry == PposCarry::kCarried) return "carried";
  return std::string("not carried: ") + PposCarryReason(*carry);
}

json RecordJson(const UpdateRecord& r) {
  json tables = json::array();
  for (const TableReadBack& t : r.tables) {
    // An unread table gets null version and checksum, whatever its text fields hold.
    tables.push_back({{"file", ToUtf8(t.file)},
                      {"version", t.read ? TextOrNull(t.version) : json(nullptr)},
                      {"checksum", t.read ? TextOrNull(t.checksum) : json(nullptr)}});
  }
  json steps = json::array();
  for (const UpdateStep& s : r.steps) {
    json step = {{"step", s.name},
                 {"outcome", s.outcome == StepOutcome::kDone ? "done" : "failed"}};
    if (!s.detail.empty()) step["detail"] = ToUtf8(s.detail);
    steps.push_back(std::move(step));
  }
  const UpdateStep* failed = r.FailedStep();
  return {
      {"time", r.timeUtc.empty() ? json(nullptr) : json(r.timeUtc)},
      {"program", r.program},
      {"printer", {{"name", ToUtf8(r.device)}, {"port", ToUtf8(r.port)}}},
      {"serial_number", TextOrNull(r.serialNumber)},
      {"firmware",
       {{"before", TextOrNull(r.firmwareBefore)}, {"after", TextOrNull(r.firmwareAfter)}}},
      {"color_data_only", r.colorDataOnly},
      {"downgrade", r.downgrade},
      {"tables", std::move(tables)},
      {"steps", std::move(steps)},
      {"result", ResultName(r.result)},
      {"failed_step", failed != nullptr ? json(failed->name) : json(nullptr)},
      {"print_position", PrintPositionJson(r.printPosition)},
      {"message", ToUtf8(r.message)},
      {"duration_s", static_cast<double>(r.durationMs) / 1000.0},
  };
}

json RecordDocument(const UpdateRecord& record) {
  // ordered_json keeps insertion order, so update places the record's fields after "schema".
  json document = {{"schema", kSchemaVersion}};
  document.update(RecordJson(record));
  return document;
}

std::string HistoryLine(const UpdateRecord& record) {
  // An indent of -1 keeps the record on one line, and the replace handler stops invalid UTF-8 from
  // throwing.
  return RecordDocument(record).dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

void HistoryReader::Feed(std::string_view piece) {
  while (!piece.empty()) {
    const std::size_t end = piece.find('\n');
    if (end == std::string_view::npos) {
      partial_.append(piece);
      return;
    }
    // Feed("a\nb") then Feed("c\n") gives the lines "a" and "bc".
    if (partial_.empty()) {
      Line(piece.substr(0, end));
    } else {
      partial_.append(piece.substr(0, end));
      Line(partial_);
      partial_.clear();
    }
    piece.remove_prefix(end + 1);
  }
}

void HistoryReader::Finish() {
  if (!partial_.empty()) Line(partial_);
  partial_.clear();
}

void HistoryReader::Line(std::string_view line) {
  // Blank lines are counted too, so damaged numbers match the file's own line numbers.
  ++number_;
  // Accepts CRLF line endings.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.find_first_not_of(" \t") == std::string_view::npos) return;
  // Without exceptions, bad JSON comes back as discarded instead of throwing.
  json record = json::parse(line, nullptr, false);
  if (record.is_discarded() || !record.is_object() || !record.contains("schema") ||
      !record.contains("result")) {
    damaged_(number_);
    return;
  }
  record_(std::move(record));
}

HistoryContents ReadHistory(std::string_view content) {
  HistoryContents out;
  HistoryReader reader([&](json&& record) { out.records.push_back(std::move(record)); },
                       [&](std::size_t line) { out.damagedLines.push_back(line); });
  reader.Feed(content);
  reader.Finish();
  return out;
}

std::string AppendLine(AppendTarget& file, std::string_view line) {
  const std::int64_t old = file.Size();
  // A negative size is a failure. An empty return means success, and any other text is the error.
  if (old < 0) return file.LastError();
  std::string bytes;
  if (old > 0) {
    const std::optional<char> last = file.ByteAt(old - 1);
    if (!last) return file.LastError();
    // A newline is added only when the last byte is not one, so a record never joins an unfinished
    // line.
    if (*last != '\n') bytes = "\n";
  }
  bytes.append(line);
  const std::int64_t written = file.WriteAtEnd(bytes);
  if (written == static_cast<std::int64_t>(bytes.size())) return {};
  std::string why = file.LastError();
  // A partial write is cut back to the old size. If that fails, both errors are reported.
  if (written > 0 && !file.Truncate(old)) {
    return why + "; the part written could not be removed (" + file.LastError() + ")";
  }
  return why;
}

std::string UtcNow() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
#if defined(_WIN32)
  gmtime_s(&utc, &now);
#else
  gmtime_r(&now, &utc);
#endif
  char text[32];
  // Gives UTC as year-month-day, 'T', hours:minutes:seconds and 'Z'.
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

}  // namespace updtool::history
