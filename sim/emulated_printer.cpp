#include "sim/emulated_printer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "sim/scenario_file.h"
#include "sim/srecord.h"

namespace sim {
namespace {

constexpr std::uint32_t kSendRead = tkstat::kIoctlSendRead;
constexpr const char* kSystemError = "3000";

std::string Cr(const std::string& text) {
  return text + '\r';
}
std::string Number(const char* prefix, std::int32_t v) {
  return Cr(prefix + std::to_string(v));
}

// The reply form every read gets: the payload's length as an eight-digit
// field, then the payload.
std::string Reply(const std::string& payload) {
  return DigitField(payload.size()) + payload;
}

// The text before the first zero byte.
std::string UpToZero(const std::string& bytes) {
  return bytes.substr(0, bytes.find('\0'));
}

std::string PositionText(std::int32_t dots) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "PPA%c%03d\r", dots < 0 ? '-' : '+', dots < 0 ? -dots : dots);
  return buf;
}

}  // namespace

std::uint16_t TableCrc(const std::string& data, std::uint16_t crc) {
  for (unsigned char byte : data) {
    crc = static_cast<std::uint16_t>(crc ^ (byte << 8));
    for (int bit = 0; bit < 8; ++bit) {
      crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    }
  }
  return crc;
}

std::string TableChecksum(const std::string& data) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", TableCrc(data));
  return text;
}

EmulatedPrinter::EmulatedPrinter(Scenario scenario, Clock now, Wait wait)
    : scenario_(std::move(scenario)),
      now_(std::move(now)),
      wait_(std::move(wait)),
      state_(scenario_.initial) {
  if (!scenario_.stateFile.empty()) LoadState(scenario_.stateFile, &state_);
}

std::string EmulatedPrinter::StatusPayload() {
  if (statusIndex_ < scenario_.statusSequence.size()) {
    return scenario_.statusSequence[statusIndex_++];
  }
  if (state_.bootLoader != 0) return Cr("FU1");
  if (updateMode_) {
    const bool ready = now_() >= rewriteAt_ + scenario_.rewriteDelayMs;
    return Cr(ready ? "FU1" : std::to_string(state_.idleStatus));
  }
  if (systemErrorsLeft_ > 0) {
    --systemErrorsLeft_;
    return Cr(kSystemError);
  }
  return Cr(std::to_string(state_.idleStatus));
}

std::string EmulatedPrinter::Answer(const Frame& f) {
  const PrinterState& s = state_;
  if (f.group == "STATUS") return StatusPayload();
  if (f.group == "INFO") {
    if (f.name == "FVER") return Cr(s.bootLoader != 0 ? std::string() : s.firmwareVersion);
    if (f.name == "SENSOR") return Cr(s.sensor);
    if (f.name == "MEDIA") return Cr(s.media);
    if (f.name == "PQTY") return Number("PQTY", s.pqty);
    if (f.name == "RESOLUTION_H") return Number("RH", s.resolutionH);
    if (f.name == "RESOLUTION_V") return Number("RV", s.resolutionV);
    if (f.name == "FREE_PBUFFER") return Number("FPB", s.freeBuffer);
    if (f.name == "MLOT") return Cr(s.mediaLot);
    if (f.name == "MCOLOR") return s.mediaColor;
    if (f.name == "MQTY") return Number("MQTY", s.mediaQty);
    if (f.name == "SERIAL_NUMBER") return Cr(s.serial);
  }
  if (f.group == "MNT_RD") {
    if (f.name == "COUNTER_LIFE") return Number("CL", s.counterLife);
    if (f.name == "COUNTER_A") return Number("CA", s.counterA);
    if (f.name == "COUNTER_B") return Number("CB", s.counterB);
    if (f.name == "COUNTER_MATTE") return Number("CMAT", s.counterMatte);
    if (f.name == "COUNTER_M") return Number("CM", s.counterM);
    if (f.name == "COUNTER_P") return Number("CP", s.counterP);
    if (f.name == "MEDIA_ID_SET") return Number("MDID", s.mediaIdSet);
    if (f.name == "PRINT_POS_ADJUST") return PositionText(s.printPosAdjust);
    if (f.name == "CTRLD_CHKSUM") {
      if (!scenario_.checksumOverride.empty()) return Cr(scenario_.checksumOverride);
      const auto table = s.tables.find(s.currentTable);
      return Cr(TableChecksum(table == s.tables.end() ? std::string() : table->second));
    }
  }
  if (f.group == "TBL_RD" && f.name == "Version") return s.currentTable;
  return {};  // a command this printer does not answer: an empty payload
}

void EmulatedPrinter::Apply(const Frame& f) {
  PrinterState& s = state_;
  bool changed = true;
  if (f.group == "MNT_WT" && f.name == "COUNTER_CLEAR" && f.payload.size() >= 2 &&
      f.payload[0] == 'C') {
    if (f.payload[1] == 'A') s.counterA = 0;
    if (f.payload[1] == 'B') s.counterB = 0;
    if (f.payload[1] == 'M') s.counterM = 0;
  } else if (f.group == "MNT_WT" && f.name == "COUNTERP_SET") {
    s.counterP = ReadDecimal(f.payload);
  } else if (f.group == "MNT_WT" && f.name == "PRINT_POS_ADJUST" &&
             f.payload.rfind("PPA", 0) == 0) {
    s.printPosAdjust = ReadDecimal(f.payload.substr(3, 4));
  } else if (f.group == "CNTRL" && f.name == "CUTTER") {
    s.cutterMode = ReadDecimal(f.payload);
  } else if (f.group == "CNTRL" && f.name == "RETENTION") {
    s.retentionMode = ReadDecimal(f.payload);
  } else if (f.group == "FW_UPD" && f.name == "FLASH_REWRITE") {
    updateMode_ = true;
    rewriteAt_ = now_();
    changed = false;
  } else if (f.group == "FW_UPD" && f.name == "FLASH_PROGRAM") {
    // The printer rewrites its flash and restarts: it is gone for a while,
    // then comes back with the firmware the image carries (an image without
    // a readable version leaves the old firmware in place).
    pendingVersion_ = ImageVersion(f.payload).value_or(s.bootLoader != 0 ? "" : s.firmwareVersion);
    restartUntil_ = now_() + scenario_.restartMs;
    restarting_ = true;
    changed = false;
  } else if (f.group == "TBL_CL") {
    s.tables.clear();
    s.currentTable.clear();
  } else if (f.group == "TBL_WT" && f.name == "Version") {
    // A new version starts the table afresh; its data follows.
    s.currentTable = UpToZero(f.payload);
    s.tables[s.currentTable].clear();
  } else if (f.group == "TBL_WT" && f.name == "CTRLD_UPDATE_MT") {
    s.tables[s.currentTable] = f.payload;
  } else {
    changed = false;
  }
  if (changed) Persist();
}

void EmulatedPrinter::FinishRestart() {
  restarting_ = false;
  updateMode_ = false;
  // A boot loader programmed with an image that carries no version stays
  // what it is.
  if (!pendingVersion_.empty()) {
    state_.firmwareVersion = pendingVersion_;
    state_.bootLoader = 0;
  }
  systemErrorsLeft_ = scenario_.systemErrorPolls;
  reader_.Clear();
  Persist();
}

std::int32_t EmulatedPrinter::IoControl(const char16_t* port, std::uint32_t code, const void* in,
                                        std::uint32_t inLength, void* out,
                                        std::uint32_t outCapacity, std::uint32_t* outCount) {
  ++calls_;
  const std::size_t sent = in != nullptr ? inLength : 0;
  TranscriptEntry entry{
      now_(),
      port != nullptr ? std::u16string(port) : std::u16string(),
      code,
      std::string(static_cast<const char*>(in), std::min<std::size_t>(sent, kTranscriptKept)),
      sent,
      0,
      {}};
  if (outCount != nullptr) *outCount = 0;
  // The bytes take their time on the link, whatever the printer makes of them.
  if (wait_ && scenario_.bytesPerSecond > 0 && inLength > 0) {
    wait_(static_cast<std::uint32_t>(std::uint64_t{inLength} * 1000 / scenario_.bytesPerSecond));
  }

  const bool scriptedFault =
      calls_ == scenario_.failExchange || (scenario_.failFrom > 0 && calls_ >= scenario_.failFrom);
  if (restarting_ && entry.timeMs >= restartUntil_) FinishRestart();
  if (calls_ == scenario_.powerCutAt) {  // the call is lost, and the printer starts again
    PowerUp();
    Record(entry);
    return 0;
  }
  if (scriptedFault || restarting_) {  // the device is not there
    Record(entry);
    return 0;
  }

  // The printer gives up on a frame whose sender went quiet in the middle.
  if (reader_.Pending() > 0 && entry.timeMs - lastReceived_ >= scenario_.receiveTimeoutMs) {
    reader_.Clear();
  }
  lastReceived_ = entry.timeMs;
  reader_.Feed({static_cast<const std::uint8_t*>(in), sent});
  std::optional<std::string> answer;
  while (auto f = reader_.Next()) {
    frames_.push_back("\x1bP" + f->group + "/" + f->name + " " + std::to_string(f->length));
    const auto& cmd = *f;
    if (!scenario_.failCommand.empty() && cmd.name == scenario_.failCommand) {
      Record(entry);  // refused: the frame has no effect
      return 0;
    }
    const bool isRead = cmd.group == "STATUS" || cmd.group == "INFO" || cmd.group == "TBL_RD" ||
                        cmd.group == "MNT_RD";
    if (isRead) {
      answer = Answer(cmd);
    } else {
      Apply(cmd);
    }
  }

  entry.result = 1;
  if (code == kSendRead) {
    if (!answer) {
      entry.result = 0;  // nothing complete to answer
    } else {
      entry.reply = Reply(*answer);
      const std::size_t n = entry.reply.size() < outCapacity ? entry.reply.size() : outCapacity;
      if (out != nullptr && n > 0) std::memcpy(out, entry.reply.data(), n);
      if (outCount != nullptr) *outCount = static_cast<std::uint32_t>(n);
    }
  }
  Record(entry);
  return entry.result;
}

void EmulatedPrinter::PowerUp() {
  // A flash rewrite that was cut leaves only the boot loader; anything
  // before the program command never touched the flash.
  if (restarting_) {
    state_.bootLoader = 1;
    state_.firmwareVersion.clear();
  }
  restarting_ = false;
  updateMode_ = false;
  pendingVersion_.clear();
  systemErrorsLeft_ = 0;
  reader_.Clear();
  Persist();
}

void EmulatedPrinter::Persist() const {
  if (!scenario_.stateFile.empty()) SaveState(scenario_.stateFile, state_);
}

void EmulatedPrinter::Record(const TranscriptEntry& e) {
  if (!scenario_.transcriptFile.empty()) AppendTranscript(scenario_.transcriptFile, e);
  transcript_.push_back(e);
}

}  // namespace sim
