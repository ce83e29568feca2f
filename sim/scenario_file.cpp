/*
 * Reads and writes the emulator's text files. Two key tables bind each printer-state key to a
 * member pointer, with a range for numbers, so scenario parsing, state loading and StateText all
 * go through the same names. Four more tables bind the scenario's own keys by the type of their
 * field. ParseScenario works line by line on a copy and tries the state keys before the scenario
 * keys. SaveState writes StateText whole, LoadState reads it back, and TranscriptLine formats one
 * monitor call for AppendTranscript.
 */
#include "sim/scenario_file.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string_view>

namespace sim {
namespace {

// A key bound to a text member of PrinterState, so every text key is set or printed through
// s->*member without a branch of its own.
struct TextField {
  const char* key;
  std::string PrinterState::*member;
};
// A key bound to a 32-bit member; min and max default to the whole int32 range, and only scenario
// parsing checks them.
struct NumberField {
  const char* key;
  std::int32_t PrinterState::*member;
  std::int32_t min = std::numeric_limits<std::int32_t>::min();
  std::int32_t max = std::numeric_limits<std::int32_t>::max();
};

// StateText writes the text keys in this order.
constexpr TextField kTexts[] = {
    {"firmware_version", &PrinterState::firmwareVersion},
    {"serial", &PrinterState::serial},
    {"sensor", &PrinterState::sensor},
    {"media", &PrinterState::media},
    {"media_lot", &PrinterState::mediaLot},
};

// No key here may also be a scenario key: ParseScenario tries these tables first, so a shared key
// would never reach SetScenarioField.
constexpr NumberField kNumbers[] = {
    {"status", &PrinterState::idleStatus},
    {"pqty", &PrinterState::pqty},
    {"resolution_h", &PrinterState::resolutionH},
    {"resolution_v", &PrinterState::resolutionV},
    {"free_buffer", &PrinterState::freeBuffer},
    {"media_qty", &PrinterState::mediaQty},
    {"media_id_set", &PrinterState::mediaIdSet},
    {"counter_life", &PrinterState::counterLife},
    {"counter_a", &PrinterState::counterA},
    {"counter_b", &PrinterState::counterB},
    {"counter_matte", &PrinterState::counterMatte},
    {"counter_m", &PrinterState::counterM},
    {"counter_p", &PrinterState::counterP},
    {"cutter", &PrinterState::cutterMode},
    {"retention", &PrinterState::retentionMode},
    // Sent as a sign and three digits.
    {"print_pos_adjust", &PrinterState::printPosAdjust, -999, 999},
    {"boot_loader", &PrinterState::bootLoader, 0, 1},
};

// CR and LF count as blanks, so a Windows line end that getline leaves behind is trimmed with the
// rest.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

// A linear search by exact key that returns nullptr when nothing matches; taking the array by
// reference lets one template serve every table.
template <typename Field, std::size_t N>
const Field* Find(const Field (&fields)[N], const std::string& key) {
  for (const Field& f : fields) {
    if (key == f.key) return &f;
  }
  return nullptr;
}

// Why `value` is not a decimal number from min to max (a sign allowed,
// nothing else); empty when it is one, then kept in *out.
std::string ReadNumber(const std::string& value, std::int64_t min, std::int64_t max,
                       std::int64_t* out) {
  // One leading '+' is dropped because from_chars takes only '-'; a second one stays and is
  // rejected below, so "+7" reads as 7 and "++7" does not.
  std::string_view digits = value;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  const char* end = digits.data() + digits.size();
  std::int64_t n = 0;
  const auto [stop, ec] = std::from_chars(digits.data(), end, n);
  // Trailing text leaves stop short of end, so "12x" is rejected, and so is an empty value.
  const bool whole = !digits.empty() && digits.front() != '+' && stop == end;
  if (!whole || ec == std::errc::invalid_argument) return "not a whole number";
  // An int64 overflow and a value outside min to max share one message: "1000" for
  // print_pos_adjust gives "out of range (-999 to 999)".
  if (ec == std::errc::result_out_of_range || n < min || n > max) {
    return "out of range (" + std::to_string(min) + " to " + std::to_string(max) + ")";
  }
  *out = n;
  return {};
}

// The library drops a media text's first two characters, the media's
// letters: without them the size itself would be cut.
std::string MediaFault(const std::string& value) {
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  // At least three characters, so something follows the two letters: "MD4x6" passes, while "MD"
  // and "4x6" do not.
  if (value.size() < 3 || !letter(value[0]) || !letter(value[1])) {
    return "needs two letters before the size, as in MD4x6";
  }
  return {};
}

// Sets a field of the printer's state from a scenario; why the value does
// not fit, or "" when set. Null when the key names no field.
std::optional<std::string> SetStateField(PrinterState* s, const std::string& key,
                                         const std::string& value) {
  if (const TextField* f = Find(kTexts, key)) {
    // The media check runs before the assignment, so a rejected media text leaves the earlier
    // value in place.
    if (f->member == &PrinterState::media) {
      if (std::string why = MediaFault(value); !why.empty()) return why;
    }
    s->*f->member = value;
    return std::string();
  }
  if (const NumberField* f = Find(kNumbers, key)) {
    std::int64_t n = 0;
    std::string why = ReadNumber(value, f->min, f->max, &n);
    // n is already within the field's int32 bounds, so the cast keeps its value; a rejected value
    // leaves the member unchanged.
    if (why.empty()) s->*f->member = static_cast<std::int32_t>(n);
    return why;
  }
  return std::nullopt;
}

// The scenario's own keys, by the type of their field.
template <typename T>
struct ScenarioField {
  // One template for the four groups below, each pointing at a Scenario member of its own type.
  const char* key;
  T Scenario::*member;
};

constexpr ScenarioField<std::string> kScenarioTexts[] = {
    {"fail_command", &Scenario::failCommand},
    {"checksum_override", &Scenario::checksumOverride},
    {"transcript_file", &Scenario::transcriptFile},
    {"state_file", &Scenario::stateFile},
};
constexpr ScenarioField<std::uint32_t> kScenarioCounts[] = {
    {"rewrite_delay_ms", &Scenario::rewriteDelayMs},
    {"restart_ms", &Scenario::restartMs},
    {"system_error_polls", &Scenario::systemErrorPolls},
    {"bytes_per_second", &Scenario::bytesPerSecond},
    {"receive_timeout_ms", &Scenario::receiveTimeoutMs},
};
// 1-based call numbers; 0: none.
constexpr ScenarioField<std::int64_t> kScenarioCalls[] = {
    {"fail_exchange", &Scenario::failExchange},
    {"fail_from", &Scenario::failFrom},
    {"power_cut_at", &Scenario::powerCutAt},
};
constexpr ScenarioField<bool> kScenarioFlags[] = {
    {"strict", &Scenario::strict},
    {"check_records", &Scenario::checkRecords},
};

// Sets a key of the scenario's own, as SetStateField does.
std::optional<std::string> SetScenarioField(Scenario* s, const std::string& key,
                                            const std::string& value) {
  std::int64_t n = 0;
  std::string why;
  // Each status_sequence line replaces the whole list: "a, b" becomes "a\r" and "b\r", and an
  // empty value leaves the list empty.
  if (key == "status_sequence") {
    s->statusSequence.clear();
    std::istringstream items(value);
    std::string item;
    while (std::getline(items, item, ',')) s->statusSequence.push_back(Trimmed(item) + '\r');
  } else if (const auto* text = Find(kScenarioTexts, key)) {
    s->*text->member = value;
  } else if (const auto* count = Find(kScenarioCounts, key)) {
    // Counts span 0 to the uint32 maximum, so a negative or larger value fails before the
    // narrowing cast.
    why = ReadNumber(value, 0, std::numeric_limits<std::uint32_t>::max(), &n);
    if (why.empty()) s->*count->member = static_cast<std::uint32_t>(n);
  } else if (const auto* call = Find(kScenarioCalls, key)) {
    why = ReadNumber(value, 0, std::numeric_limits<std::int64_t>::max(), &n);
    if (why.empty()) s->*call->member = n;
  } else if (const auto* flag = Find(kScenarioFlags, key)) {
    // Flags take only 0 or 1; "2" or "yes" is an error, not true.
    why = ReadNumber(value, 0, 1, &n);
    if (why.empty()) s->*flag->member = n != 0;
  } else {
    return std::nullopt;
  }
  // Empty for status_sequence and for the text keys, which take any value.
  return why;
}

// A scenario line without its comment: a '#' at the line's start or after
// a blank begins one; after any other character it belongs to the value.
std::string_view WithoutComment(std::string_view line) {
  // In "state_file = C:\jobs\#1 # saved", the '#' after '\' stays in the value and the one after a
  // blank starts the comment.
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '#' && (i == 0 || IsBlank(line[i - 1]))) return line.substr(0, i);
  }
  return line;
}

// Two uppercase hex digits per byte, so table versions and data holding any byte, newlines
// included, fit on one line of the state file.
std::string Hex(const std::string& bytes) {
  std::string out;
  char h[4];
  for (unsigned char b : bytes) {
    std::snprintf(h, sizeof h, "%02X", b);
    out += h;
  }
  return out;
}

std::string Unhex(const std::string& hex) {
  std::string out;
  // Reads the text in pairs of hex digits; an odd last digit is ignored.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return out;
}

// The backslash is escaped too, so the text "\x41" in the data cannot be taken for an escaped
// byte; at most limit bytes are shown, then "..." when more exist.
std::string Escape(const std::string& bytes, std::size_t limit) {
  std::string out;
  char h[8];
  for (std::size_t i = 0; i < bytes.size() && i < limit; ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b >= 0x20 && b < 0x7F && b != '\\') {
      out += static_cast<char>(b);
    } else {
      std::snprintf(h, sizeof h, "\\x%02X", b);
      out += h;
    }
  }
  if (bytes.size() > limit) out += "...";
  return out;
}

// Splits a state file's "key = value" (value as it stands after "= ",
// without the line end).
bool SplitLine(std::string line, std::string* key, std::string* value) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  // The split is at the first '=', so a value may itself contain '='.
  const auto eq = line.find('=');
  if (eq == std::string::npos) return false;
  *key = line.substr(0, eq);
  while (!key->empty() && key->back() == ' ') key->pop_back();
  while (!key->empty() && key->front() == ' ') key->erase(0, 1);
  *value = line.substr(eq + 1);
  // Only one space after '=' is dropped; any further blanks belong to the value.
  if (!value->empty() && value->front() == ' ') value->erase(0, 1);
  return true;
}

}  // namespace

// Digits add up in 64 bits, and the loop stops once the value passes INT32_MAX, so "99999999999"
// reads as INT32_MAX and "-99999999999" as -INT32_MAX; anything after the digits is ignored, so
// "12abc" reads as 12.
std::int32_t ReadDecimal(const std::string& text) {
  std::size_t i = text.find_first_not_of(" \t");
  if (i == std::string::npos) return 0;
  const bool negative = text[i] == '-';
  if (text[i] == '-' || text[i] == '+') ++i;
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && value <= INT32_MAX; ++i) {
    value = value * 10 + (text[i] - '0');
  }
  value = std::min<std::int64_t>(value, INT32_MAX);
  return static_cast<std::int32_t>(negative ? -value : value);
}

bool ParseScenario(const std::string& text, Scenario* scenario, std::string* error,
                   const std::string& source) {
  // The copy starts from *scenario, so keys the text does not mention keep their earlier values.
  Scenario parsed = *scenario;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  // Prefixes the 1-based number of the current line, as in "text:3: unknown key \"x\"".
  const auto fail = [&](const std::string& why) {
    *error = source + ":" + std::to_string(number) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    ++number;
    const std::string_view content = WithoutComment(line);
    if (Trimmed(content).empty()) continue;
    const auto eq = content.find('=');
    if (eq == std::string_view::npos) return fail("expected key = value");
    const std::string key = Trimmed(content.substr(0, eq));
    const std::string value = Trimmed(content.substr(eq + 1));
    // State keys are tried first; the key is unknown only when both lookups return nullopt.
    std::optional<std::string> why = SetStateField(&parsed.initial, key, value);
    if (!why) why = SetScenarioField(&parsed, key, value);
    if (!why) return fail("unknown key \"" + key + "\"");
    if (!why->empty()) return fail(key + " \"" + value + "\": " + *why);
  }
  *scenario = std::move(parsed);
  return true;
}

bool LoadScenarioFile(const std::string& path, Scenario* scenario, std::string* error) {
  // Binary mode keeps CR bytes; Trimmed removes them from each line while parsing.
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    *error = path + ": cannot be read: " + std::strerror(errno);
    return false;
  }
  std::string text;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  const bool failed = std::ferror(file) != 0;
  // errno is read before fclose, which may change it.
  const int why = errno;
  std::fclose(file);
  if (failed) {
    *error = path + ": cannot be read: " + std::strerror(why);
    return false;
  }
  return ParseScenario(text, scenario, error, path);
}

bool LoadState(const std::string& path, PrinterState* state) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  PrinterState loaded = *state;
  // Tables and the current table are cleared first, so only the file's tables remain; every other
  // field keeps its value when its key is absent.
  loaded.tables.clear();
  loaded.currentTable.clear();
  std::string line;
  while (std::getline(in, line)) {
    std::string key, value;
    // Lines without '=' and unknown keys are skipped and do not fail the load.
    if (!SplitLine(line, &key, &value)) continue;
    if (key == "table") {
      const auto bar = value.find('|');
      // A table line needs '|' between its hex version and its hex data; without one, that line is
      // dropped.
      if (bar == std::string::npos) continue;
      loaded.tables[Unhex(value.substr(0, bar))] = Unhex(value.substr(bar + 1));
    } else if (key == "current_table") {
      loaded.currentTable = Unhex(value);
    } else if (const TextField* f = Find(kTexts, key)) {
      loaded.*f->member = value;
    } else if (const NumberField* n = Find(kNumbers, key)) {
      // Numbers are read with ReadDecimal, without the min and max that scenario parsing applies.
      loaded.*n->member = ReadDecimal(value);
    }
  }
  *state = std::move(loaded);
  return true;
}

// Writes every key of both tables in table order, then one line per table, then current_table, all
// under the names LoadState looks for.
std::string StateText(const PrinterState& state) {
  std::ostringstream out;
  for (const auto& f : kTexts) out << f.key << " = " << state.*f.member << '\n';
  for (const auto& f : kNumbers) out << f.key << " = " << state.*f.member << '\n';
  for (const auto& [version, data] : state.tables) {
    out << "table = " << Hex(version) << '|' << Hex(data) << '\n';
  }
  out << "current_table = " << Hex(state.currentTable) << '\n';
  return out.str();
}

bool SaveState(const std::string& path, const PrinterState& state) {
  // Written whole, then renamed over the old file, so a crash never leaves
  // half a state behind.
  const std::string temp = path + ".tmp";
  {
    std::ofstream file(temp, std::ios::binary | std::ios::trunc);
    file << StateText(state);
    file.close();
    // Testing the stream after close also catches a write that failed while flushing.
    if (!file) return false;
  }
  // Windows does not rename over an existing file.
  std::remove(path.c_str());
  return std::rename(temp.c_str(), path.c_str()) == 0;
}

std::string TranscriptLine(const TranscriptEntry& e) {
  std::string port;
  // The port is UTF-16; each unit outside ASCII becomes '?', so the line stays one byte per
  // character.
  for (char16_t c : e.port) port += c < 0x80 ? static_cast<char>(c) : '?';
  char head[64];
  std::snprintf(head, sizeof head, "%llu\t", static_cast<unsigned long long>(e.timeMs));
  char code[64];
  std::snprintf(code, sizeof code, "\t0x%X\t%d\t%zu\t", e.code, e.result, e.sentLength);
  std::string sent = Escape(e.sent, 64);
  // The sent bytes may already be shorter than sentLength; Escape then adds no "..." itself, so it
  // is added here whenever more than 64 bytes were sent.
  if (e.sentLength > 64 && e.sent.size() <= 64) sent += "...";
  return head + port + code + sent + '\t' + Escape(e.reply, 4096) + '\n';
}

bool AppendTranscript(const std::string& path, const TranscriptEntry& e) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out << TranscriptLine(e);
  out.close();
  // False when opening, writing or closing the file failed.
  return static_cast<bool>(out);
}

}  // namespace sim
