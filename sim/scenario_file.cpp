#include "sim/scenario_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace sim {
namespace {

struct TextField {
  const char* key;
  std::string PrinterState::*member;
};
struct NumberField {
  const char* key;
  std::int32_t PrinterState::*member;
};

constexpr TextField kTexts[] = {
    {"firmware_version", &PrinterState::firmwareVersion},
    {"serial", &PrinterState::serial},
    {"sensor", &PrinterState::sensor},
    {"media", &PrinterState::media},
    {"media_lot", &PrinterState::mediaLot},
};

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
    {"print_pos_adjust", &PrinterState::printPosAdjust},
    {"boot_loader", &PrinterState::bootLoader},
};

// Sets a field of the state; false for a key that names none.
bool SetStateField(PrinterState* s, const std::string& key, const std::string& value) {
  for (const auto& f : kTexts) {
    if (key == f.key) {
      s->*f.member = value;
      return true;
    }
  }
  for (const auto& f : kNumbers) {
    if (key == f.key) {
      s->*f.member = ReadDecimal(value);
      return true;
    }
  }
  return false;
}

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
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return out;
}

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

// Splits "key = value" (value as it stands after "= ", without the line end).
bool SplitLine(std::string line, std::string* key, std::string* value) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  const auto eq = line.find('=');
  if (eq == std::string::npos) return false;
  *key = line.substr(0, eq);
  while (!key->empty() && key->back() == ' ') key->pop_back();
  while (!key->empty() && key->front() == ' ') key->erase(0, 1);
  *value = line.substr(eq + 1);
  if (!value->empty() && value->front() == ' ') value->erase(0, 1);
  return true;
}

}  // namespace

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

bool ParseScenario(const std::string& text, Scenario* scenario, std::string* error) {
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    std::string key, value;
    if (!SplitLine(line, &key, &value)) {
      *error = "line " + std::to_string(number) + ": expected key = value";
      return false;
    }
    if (SetStateField(&scenario->initial, key, value)) continue;
    if (key == "status_sequence") {
      scenario->statusSequence.clear();
      std::istringstream items(value);
      std::string item;
      while (std::getline(items, item, ',')) scenario->statusSequence.push_back(item + '\r');
    } else if (key == "rewrite_delay_ms") {
      scenario->rewriteDelayMs = static_cast<std::uint32_t>(ReadDecimal(value));
    } else if (key == "restart_ms") {
      scenario->restartMs = static_cast<std::uint32_t>(ReadDecimal(value));
    } else if (key == "system_error_polls") {
      scenario->systemErrorPolls = static_cast<std::uint32_t>(ReadDecimal(value));
    } else if (key == "fail_exchange") {
      scenario->failExchange = ReadDecimal(value);
    } else if (key == "fail_from") {
      scenario->failFrom = ReadDecimal(value);
    } else if (key == "power_cut_at") {
      scenario->powerCutAt = ReadDecimal(value);
    } else if (key == "fail_command") {
      scenario->failCommand = value;
    } else if (key == "bytes_per_second") {
      scenario->bytesPerSecond = static_cast<std::uint32_t>(ReadDecimal(value));
    } else if (key == "receive_timeout_ms") {
      scenario->receiveTimeoutMs = static_cast<std::uint32_t>(ReadDecimal(value));
    } else if (key == "checksum_override") {
      scenario->checksumOverride = value;
    } else if (key == "transcript_file") {
      scenario->transcriptFile = value;
    } else if (key == "state_file") {
      scenario->stateFile = value;
    } else if (key == "strict") {
      scenario->strict = ReadDecimal(value) != 0;
    } else if (key == "check_records") {
      scenario->checkRecords = ReadDecimal(value) != 0;
    } else {
      *error = "line " + std::to_string(number) + ": unknown key \"" + key + "\"";
      return false;
    }
  }
  return true;
}

bool LoadState(const std::string& path, PrinterState* state) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  PrinterState loaded = *state;
  loaded.tables.clear();
  loaded.currentTable.clear();
  std::string line;
  while (std::getline(in, line)) {
    std::string key, value;
    if (!SplitLine(line, &key, &value)) continue;
    if (key == "table") {
      const auto bar = value.find('|');
      if (bar == std::string::npos) continue;
      loaded.tables[Unhex(value.substr(0, bar))] = Unhex(value.substr(bar + 1));
    } else if (key == "current_table") {
      loaded.currentTable = Unhex(value);
    } else {
      SetStateField(&loaded, key, value);
    }
  }
  *state = std::move(loaded);
  return true;
}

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
    if (!file) return false;
  }
  // Windows does not rename over an existing file.
  std::remove(path.c_str());
  return std::rename(temp.c_str(), path.c_str()) == 0;
}

std::string TranscriptLine(const TranscriptEntry& e) {
  std::string port;
  for (char16_t c : e.port) port += c < 0x80 ? static_cast<char>(c) : '?';
  char head[64];
  std::snprintf(head, sizeof head, "%llu\t", static_cast<unsigned long long>(e.timeMs));
  char code[64];
  std::snprintf(code, sizeof code, "\t0x%X\t%d\t%zu\t", e.code, e.result, e.sentLength);
  std::string sent = Escape(e.sent, 64);
  if (e.sentLength > 64 && e.sent.size() <= 64) sent += "...";
  return head + port + code + sent + '\t' + Escape(e.reply, 4096) + '\n';
}

bool AppendTranscript(const std::string& path, const TranscriptEntry& e) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out << TranscriptLine(e);
  out.close();
  return static_cast<bool>(out);
}

}  // namespace sim
