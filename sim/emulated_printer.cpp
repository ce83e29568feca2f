#include "sim/emulated_printer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "sim/scenario_file.h"
#include "sim/srecord.h"

namespace sim {
namespace {

constexpr std::uint32_t kSend = tkstat::kIoctlSend;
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

bool IsRead(const Frame& f) {
  return f.group == "STATUS" || f.group == "INFO" || f.group == "TBL_RD" || f.group == "MNT_RD";
}

// Bytes that hold one whole frame and nothing else: dropping them leaves
// the stream in step.
bool WholeFrame(const std::string& bytes) {
  if (bytes.size() < kHeaderSize) return false;
  const auto f = ReadHeader(std::string_view(bytes).substr(0, kHeaderSize));
  return f && bytes.size() == kHeaderSize + f->length;
}

std::string Describe(const Frame& f) {
  return f.group + "/" + f.name;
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

EmulatedPrinter::EmulatedPrinter(Scenario scenario, Clock now, Wait wait,
                                 std::unique_ptr<PrinterSink> sink)
    : scenario_(std::move(scenario)),
      now_(std::move(now)),
      wait_(std::move(wait)),
      startState_(scenario_.initial),
      sink_(std::move(sink)) {
  if (!sink_) sink_ = std::make_unique<FileSink>(scenario_.stateFile, scenario_.transcriptFile);
  // No state file yet is a printer that never ran: it keeps its scenario.
  if (!scenario_.stateFile.empty()) LoadState(scenario_.stateFile, &startState_);
  state_ = startState_;
}

void EmulatedPrinter::Reset() {
  state_ = startState_;
  reader_ = FrameReader();
  calls_ = 0;
  statusIndex_ = 0;
  rewriteAt_ = 0;
  updateMode_ = false;
  restarting_ = false;
  restartUntil_ = 0;
  lastReceived_ = 0;
  pendingVersion_.clear();
  systemErrorsLeft_ = 0;
  transcript_.clear();
  frames_.clear();
  unexpected_.clear();
  resyncing_ = false;
  sinkErrors_ = 0;
  lastSinkError_.clear();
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

std::optional<std::string> EmulatedPrinter::Answer(const Frame& f) {
  const PrinterState& s = state_;
  if (f.group == "STATUS" && f.name.empty()) return StatusPayload();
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
  return std::nullopt;
}

// The forms of the length field, as the printer knows its commands: reads
// carry none, but for the three that carry "00000000"; writes carry their
// payload's length, but for the two that carry none.
bool EmulatedPrinter::LengthFormFits(const Frame& f) const {
  const bool zeros =
      (f.group == "MNT_RD" && (f.name == "CTRLD_CHKSUM" || f.name == "MEDIA_ID_SET")) ||
      (f.group == "TBL_RD" && f.name == "Version") || f.group == "TBL_CL";
  if (zeros) return !f.blankLength && f.length == 0;
  const bool blank = IsRead(f) || (f.group == "FW_UPD" && f.name == "FLASH_REWRITE");
  return f.blankLength == blank;
}

EmulatedPrinter::Applied EmulatedPrinter::Apply(const Frame& f) {
  PrinterState& s = state_;
  // An eight-digit value, the payload of the settings.
  const auto value = [&](std::int32_t* to) {
    const auto v = ReadDigits(f.payload);
    if (!v) return Applied::kRefused;
    *to = static_cast<std::int32_t>(*v);
    return Applied::kChanged;
  };
  if (f.group == "MNT_WT" && f.name == "COUNTER_CLEAR") {
    if (f.payload == std::string("CA\r\0", 4)) {
      s.counterA = 0;
    } else if (f.payload == std::string("CB\r\0", 4)) {
      s.counterB = 0;
    } else if (f.payload == std::string("CM\r\0", 4)) {
      s.counterM = 0;
    } else {
      return Applied::kRefused;
    }
    return Applied::kChanged;
  }
  if (f.group == "MNT_WT" && f.name == "COUNTERP_SET") return value(&s.counterP);
  if (f.group == "CNTRL" && f.name == "CUTTER") return value(&s.cutterMode);
  if (f.group == "CNTRL" && f.name == "RETENTION") return value(&s.retentionMode);
  if (f.group == "MNT_WT" && f.name == "PRINT_POS_ADJUST") {
    // "PPA", a sign, three digits, a carriage return.
    const std::string& p = f.payload;
    const bool digits = p.size() == 8 && std::all_of(p.begin() + 4, p.begin() + 7,
                                                     [](char c) { return c >= '0' && c <= '9'; });
    if (!digits || p.compare(0, 3, "PPA") != 0 || (p[3] != '+' && p[3] != '-') || p[7] != '\r') {
      return Applied::kRefused;
    }
    s.printPosAdjust = ReadDecimal(p.substr(3, 4));
    return Applied::kChanged;
  }
  bool changed = true;
  if (f.group == "FW_UPD" && f.name == "FLASH_REWRITE") {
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
    return Applied::kRefused;
  }
  return changed ? Applied::kChanged : Applied::kUnchanged;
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
  LoseSync(reader_.Pending() > 0);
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
  // A dropped call that held part of a frame leaves its other parts behind.
  const bool breaksFrame = reader_.Pending() > 0 || (sent > 0 && !WholeFrame(entry.sent));
  if (calls_ == scenario_.powerCutAt) {  // the call is lost, and the printer starts again
    LoseSync(breaksFrame);
    PowerUp();
    Record(std::move(entry));
    return 0;
  }
  if (scriptedFault || restarting_) {  // the device is not there
    LoseSync(breaksFrame);
    Record(std::move(entry));
    return 0;
  }
  if (code != kSend && code != kSendRead) {
    NoteUnexpected("control code " + std::to_string(code));
    if (scenario_.strict) {
      Record(std::move(entry));
      return 0;
    }
  }

  // The printer gives up on a frame whose sender went quiet in the middle.
  if (reader_.Pending() > 0 && entry.timeMs - lastReceived_ >= scenario_.receiveTimeoutMs) {
    reader_.Clear();
    LoseSync(true);
  }
  lastReceived_ = entry.timeMs;
  const bool atFrameStart = reader_.Pending() == 0;
  reader_.Feed({static_cast<const std::uint8_t*>(in), sent});
  std::optional<std::string> answer;
  bool refused = false;  // something of this call the printer could not take
  bool framed = false;
  const std::size_t skippedBefore = reader_.Skipped();
  std::size_t skipped = skippedBefore;
  for (;;) {
    auto f = reader_.Next();
    if (reader_.Skipped() != skipped && !resyncing_) {
      NoteUnexpected(std::to_string(reader_.Skipped() - skipped) + " bytes that start no frame");
      refused = true;
    }
    skipped = reader_.Skipped();
    if (!f) break;
    framed = true;
    frames_.push_back("\x1bP" + f->group + "/" + f->name + " " + std::to_string(f->length));
    const auto& cmd = *f;
    if (!scenario_.failCommand.empty() && cmd.name == scenario_.failCommand) {
      Record(std::move(entry));  // refused: the frame has no effect
      return 0;
    }
    if (!LengthFormFits(cmd)) {
      NoteUnexpected(Describe(cmd) + " with a length field of the wrong form");
      refused = true;
      if (scenario_.strict) continue;
    }
    if (IsRead(cmd)) {
      answer = Answer(cmd);
      if (!answer) {
        NoteUnexpected(Describe(cmd) + ": no such read");
        refused = true;
        if (!scenario_.strict) answer.emplace();  // an empty payload
      } else if (code != kSendRead) {
        NoteUnexpected(Describe(cmd) + " sent without reading the reply");
        refused = true;
      }
    } else if (code == kSendRead) {
      // Its reply would be the write's, which has none.
      NoteUnexpected(Describe(cmd) + " sent in a read call");
      refused = true;
      if (!scenario_.strict && Apply(cmd) == Applied::kChanged) Persist();
    } else {
      const Applied applied = Apply(cmd);
      if (applied == Applied::kChanged) Persist();
      if (applied == Applied::kRefused) {
        NoteUnexpected(Describe(cmd) + ": no such write, or a payload it does not take");
        refused = true;
      }
    }
  }

  // In step again: a call that began with a frame and held only frames.
  if (atFrameStart && framed && skipped == skippedBefore) resyncing_ = false;

  entry.result = 1;
  if (refused && scenario_.strict) {
    entry.result = 0;
  } else if (code == kSendRead) {
    if (!answer) {
      entry.result = 0;  // nothing complete to answer
      if (!resyncing_ && !refused) NoteUnexpected("a read call without a whole read request");
    } else {
      entry.reply = Reply(*answer);
      const std::size_t n = entry.reply.size() < outCapacity ? entry.reply.size() : outCapacity;
      if (out != nullptr && n > 0) std::memcpy(out, entry.reply.data(), n);
      if (outCount != nullptr) *outCount = static_cast<std::uint32_t>(n);
    }
  }
  const std::int32_t result = entry.result;
  Record(std::move(entry));
  return result;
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

void EmulatedPrinter::Persist() {
  if (!sink_->Save(state_)) SinkFailed("the state could not be saved");
}

void EmulatedPrinter::Record(TranscriptEntry&& e) {
  if (!sink_->Append(e)) SinkFailed("the transcript could not be written");
  transcript_.push_back(std::move(e));
}

void EmulatedPrinter::SinkFailed(const char* what) {
  ++sinkErrors_;
  lastSinkError_ = "call " + std::to_string(calls_) + ": " + what;
}

void EmulatedPrinter::NoteUnexpected(const std::string& what) {
  // A stream of garbage (a fuzzer's) must not grow the list without end.
  constexpr std::size_t kKept = 100;
  if (unexpected_.size() < kKept) {
    unexpected_.push_back("call " + std::to_string(calls_) + ": " + what);
  } else if (unexpected_.size() == kKept) {
    unexpected_.push_back("and more");
  }
}

}  // namespace sim
