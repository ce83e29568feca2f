#include "history/history.h"

#include <chrono>
#include <ctime>

namespace updtool::history {
namespace {

using json = nlohmann::ordered_json;

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

constexpr char32_t kReplacement = 0xFFFD;

json TextOrNull(const Text& text) {
  return text.empty() ? json(nullptr) : json(ToUtf8(text));
}

}  // namespace

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t u = text[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((char32_t{u} - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, u);
    }
  }
  return out;
}

Text FromUtf8(std::string_view text) {
  Text out;
  std::size_t i = 0;
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  while (i < text.size()) {
    const unsigned char b = byte(i);
    int extra = 0;
    char32_t c = 0;
    if (b < 0x80) {
      c = b;
    } else if ((b & 0xE0) == 0xC0) {
      extra = 1;
      c = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2;
      c = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3;
      c = b & 0x07;
    } else {
      out += static_cast<char16_t>(kReplacement);
      ++i;
      continue;
    }
    bool ok = true;
    for (int k = 1; ok && k <= extra; ++k) {
      if (i + static_cast<std::size_t>(k) >= text.size() ||
          (byte(i + static_cast<std::size_t>(k)) & 0xC0) != 0x80) {
        ok = false;
      } else {
        c = (c << 6) | (byte(i + static_cast<std::size_t>(k)) & 0x3F);
      }
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (!ok || c < kLeast[extra] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
      out += static_cast<char16_t>(kReplacement);
      ++i;
      continue;
    }
    if (c >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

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

json RecordJson(const UpdateRecord& r) {
  json tables = json::array();
  for (const TableReadBack& t : r.tables) {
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
      {"message", ToUtf8(r.message)},
      {"duration_s", static_cast<double>(r.durationMs) / 1000.0},
  };
}

std::string HistoryLine(const UpdateRecord& record) {
  json line = {{"schema", kSchemaVersion}};
  line.update(RecordJson(record));
  return line.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

void HistoryReader::Feed(std::string_view piece) {
  while (!piece.empty()) {
    const std::size_t end = piece.find('\n');
    if (end == std::string_view::npos) {
      partial_.append(piece);
      return;
    }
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
  ++number_;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.find_first_not_of(" \t") == std::string_view::npos) return;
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
  if (old < 0) return file.LastError();
  std::string bytes;
  if (old > 0) {
    const std::optional<char> last = file.ByteAt(old - 1);
    if (!last) return file.LastError();
    if (*last != '\n') bytes = "\n";
  }
  bytes.append(line);
  const std::int64_t written = file.WriteAtEnd(bytes);
  if (written == static_cast<std::int64_t>(bytes.size())) return {};
  std::string why = file.LastError();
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
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

}  // namespace updtool::history
