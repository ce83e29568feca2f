#include "sim/emulated_printer.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "protocol/commands.h"
#include "sim/scenario_file.h"
#include "sim/srecord.h"
#include "srecord/srecord_check.h"

namespace sim {
namespace {

namespace P = tkproto;

constexpr std::uint32_t kSend = tkstat::kIoctlSend;
constexpr std::uint32_t kSendRead = tkstat::kIoctlSendRead;
constexpr const char* kSystemError = "3000";

std::string Cr(const std::string& text) {
  return text + '\r';
}
// A number reply: the command's prefix, then the number.
std::string Number(const P::CommandName& c, std::int32_t v) {
  return Cr(std::string(c.prefix) + std::to_string(v));
}

bool Is(const Frame& f, const P::CommandName& c) {
  return f.group == c.group && f.name == c.name;
}

// The reply form every read gets: the payload's length as an eight-digit
// field, then the payload.
std::string Reply(const std::string& payload) {
  return DigitField(payload.size()) + payload;
}

bool IsRead(const Frame& f) {
  return f.group == P::group::kStatus || f.group == P::group::kInfo ||
         f.group == P::group::kTableRead || f.group == P::group::kMaintenanceRead;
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

std::string WithTableChecksum(std::string data, std::uint16_t target) {
  const std::uint16_t crc = TableCrc(data);
  for (int hi = 0; hi < 256; ++hi) {
    for (int lo = 0; lo < 256; ++lo) {
      const std::string tail{static_cast<char>(hi), static_cast<char>(lo)};
      if (TableCrc(tail, crc) == target) return data + tail;
    }
  }
  return {};  // not reached: every target has its tail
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
      reader_(Reader()),
      sink_(std::move(sink)) {
  if (!sink_) sink_ = std::make_unique<FileSink>(scenario_.stateFile, scenario_.transcriptFile);
  // No state file yet is a printer that never ran: it keeps its scenario.
  if (!scenario_.stateFile.empty()) LoadState(scenario_.stateFile, &startState_);
  state_ = startState_;
}

void EmulatedPrinter::Reset() {
  state_ = startState_;
  reader_ = Reader();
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
  if (Is(f, P::kStatus)) return StatusPayload();
  if (Is(f, P::kFirmwareVersion)) {
    return Cr(s.bootLoader != 0 ? std::string() : s.firmwareVersion);
  }
  if (Is(f, P::kSensor)) return Cr(s.sensor);
  if (Is(f, P::kMedia)) return Cr(s.media);
  if (Is(f, P::kPqty)) return Number(P::kPqty, s.pqty);
  if (Is(f, P::kResolutionH)) return Number(P::kResolutionH, s.resolutionH);
  if (Is(f, P::kResolutionV)) return Number(P::kResolutionV, s.resolutionV);
  if (Is(f, P::kFreeBuffer)) return Number(P::kFreeBuffer, s.freeBuffer);
  if (Is(f, P::kMediaLot)) return Cr(s.mediaLot);
  if (Is(f, P::kMediaColor)) return s.mediaColor;
  if (Is(f, P::kMediaQty)) return Number(P::kMediaQty, s.mediaQty);
  if (Is(f, P::kSerialNumber)) return Cr(s.serial);
  if (Is(f, P::kCounterLife)) return Number(P::kCounterLife, s.counterLife);
  if (Is(f, P::kCounterA)) return Number(P::kCounterA, s.counterA);
  if (Is(f, P::kCounterB)) return Number(P::kCounterB, s.counterB);
  if (Is(f, P::kCounterMatte)) return Number(P::kCounterMatte, s.counterMatte);
  if (Is(f, P::kCounterM)) return Number(P::kCounterM, s.counterM);
  if (Is(f, P::kCounterP)) return Number(P::kCounterP, s.counterP);
  if (Is(f, P::kMediaIdSet)) return Number(P::kMediaIdSet, s.mediaIdSet);
  if (Is(f, P::kPrintPositionRead)) return PositionText(s.printPosAdjust);
  if (Is(f, P::kColorChecksum)) {
    if (!scenario_.checksumOverride.empty()) return Cr(scenario_.checksumOverride);
    const auto table = s.tables.find(s.currentTable);
    return Cr(TableChecksum(table == s.tables.end() ? std::string() : table->second));
  }
  if (Is(f, P::kColorVersionRead)) return s.currentTable;
  return std::nullopt;
}

// The forms of the length field, as the printer knows its commands: reads
// carry none, but for the three that carry "00000000"; writes carry their
// payload's length, but for the two that carry none.
bool EmulatedPrinter::LengthFormFits(const Frame& f) const {
  const bool zeros = Is(f, P::kColorChecksum) || Is(f, P::kMediaIdSet) ||
                     Is(f, P::kColorVersionRead) || f.group == P::group::kTableClear;
  if (zeros) return !f.blankLength && f.length == 0;
  const bool blank = IsRead(f) || Is(f, P::kFlashRewrite);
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
  if (Is(f, P::kCounterClear)) {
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
  if (Is(f, P::kCounterPSet)) return value(&s.counterP);
  if (Is(f, P::kCutter)) return value(&s.cutterMode);
  if (Is(f, P::kRetention)) return value(&s.retentionMode);
  if (Is(f, P::kPrintPositionWrite)) {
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
  if (Is(f, P::kFlashRewrite)) {
    updateMode_ = true;
    rewriteAt_ = now_();
    changed = false;
  } else if (Is(f, P::kFlashProgram)) {
    // The boot loader checks the image before it touches the flash: a
    // damaged one leaves the printer as it was, with no restart.
    if (scenario_.checkRecords) {
      const std::string fault = ImageFault(f);
      if (!fault.empty()) {
        NoteUnexpected(Describe(f) + ": image refused: " + fault);
        return Applied::kDamaged;
      }
    }
    // The printer rewrites its flash and restarts: it is gone for a while,
    // then comes back with the firmware the image carries (an image without
    // a readable version leaves the old firmware in place).
    pendingVersion_ = ImageVersion(f.payload).value_or(s.bootLoader != 0 ? "" : s.firmwareVersion);
    restartUntil_ = now_() + scenario_.restartMs;
    restarting_ = true;
    changed = false;
  } else if (f.group == P::group::kTableClear) {
    s.tables.clear();
    s.currentTable.clear();
  } else if (Is(f, P::kColorVersionWrite)) {
    // A new version starts the table afresh; its data follows.
    s.currentTable = UpToZero(f.payload);
    s.tables[s.currentTable].clear();
  } else if (Is(f, P::kColorDataWrite)) {
    s.tables[s.currentTable] = f.payload;
  } else {
    return Applied::kRefused;
  }
  return changed ? Applied::kChanged : Applied::kUnchanged;
}

FrameReader EmulatedPrinter::Reader() const {
  constexpr std::size_t kLongestImage = 8 * 1024 * 1024;
  return FrameReader(scenario_.checkRecords ? kLongestImage : FrameReader::kKeptPayload);
}

std::string EmulatedPrinter::ImageFault(const Frame& f) const {
  if (f.length > f.payload.size()) return "longer than the printer holds";
  std::string_view image = f.payload;
  // The sender fills the image up to whole blocks with zero bytes.
  while (!image.empty() && image.back() == '\0') image.remove_suffix(1);
  const tk::srec::Check check =
      tk::srec::CheckImage({reinterpret_cast<const std::uint8_t*>(image.data()), image.size()});
  if (check.Ok()) return {};
  return "line " + std::to_string(check.line) + ": " + tk::srec::FaultText(check.fault);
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

  if (CallLost(entry)) {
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
  const Received received = ReadFrames(code, in, sent, entry.timeMs);
  if (received.failed) {
    Record(std::move(entry));  // the frame has had no effect
    return 0;
  }
  entry.result = Respond(received, code, &entry.reply, out, outCapacity, outCount);
  const std::int32_t result = entry.result;
  Record(std::move(entry));
  return result;
}

// The faults the scenario injects.

bool EmulatedPrinter::CallLost(const TranscriptEntry& call) {
  const bool scriptedFault =
      calls_ == scenario_.failExchange || (scenario_.failFrom > 0 && calls_ >= scenario_.failFrom);
  if (restarting_ && call.timeMs >= restartUntil_) FinishRestart();
  // A dropped call that held part of a frame leaves its other parts behind.
  const bool breaksFrame = reader_.Pending() > 0 || (call.sentLength > 0 && !WholeFrame(call.sent));
  if (calls_ == scenario_.powerCutAt) {  // the call is lost, and the printer starts again
    LoseSync(breaksFrame);
    PowerUp();
    return true;
  }
  if (scriptedFault || restarting_) {  // the device is not there
    LoseSync(breaksFrame);
    return true;
  }
  return false;
}

bool EmulatedPrinter::FailsCommand(const Frame& f) const {
  return !scenario_.failCommand.empty() && f.name == scenario_.failCommand;
}

// The frames: reading the request.

EmulatedPrinter::Received EmulatedPrinter::ReadFrames(std::uint32_t code, const void* in,
                                                      std::size_t sent, std::uint64_t timeMs) {
  // The printer gives up on a frame whose sender went quiet in the middle.
  if (reader_.Pending() > 0 && timeMs - lastReceived_ >= scenario_.receiveTimeoutMs) {
    reader_.Clear();
    LoseSync(true);
  }
  lastReceived_ = timeMs;
  const bool atFrameStart = reader_.Pending() == 0;
  reader_.Feed({static_cast<const std::uint8_t*>(in), sent});
  Received received;
  bool framed = false;
  const std::size_t skippedBefore = reader_.Skipped();
  std::size_t skipped = skippedBefore;
  for (;;) {
    auto f = reader_.Next();
    if (reader_.Skipped() != skipped && !resyncing_) {
      NoteUnexpected("bytes that start no frame", reader_.Skipped() - skipped);
      received.refused = true;
    }
    skipped = reader_.Skipped();
    if (!f) break;
    framed = true;
    frames_.push_back("\x1bP" + f->group + "/" + f->name + " " + std::to_string(f->length));
    if (FailsCommand(*f)) {
      received.failed = true;
      return received;
    }
    TakeFrame(*f, code, &received);
  }

  // In step again: a call that began with a frame and held only frames.
  if (atFrameStart && framed && skipped == skippedBefore) resyncing_ = false;
  return received;
}

void EmulatedPrinter::TakeFrame(const Frame& cmd, std::uint32_t code, Received* received) {
  if (!LengthFormFits(cmd)) {
    NoteUnexpected(Describe(cmd) + " with a length field of the wrong form");
    received->refused = true;
    if (scenario_.strict) return;
  }
  if (IsRead(cmd)) {
    received->answer = Answer(cmd);
    if (!received->answer) {
      NoteUnexpected(Describe(cmd) + ": no such read");
      received->refused = true;
      if (!scenario_.strict) received->answer.emplace();  // an empty payload
    } else if (code != kSendRead) {
      NoteUnexpected(Describe(cmd) + " sent without reading the reply");
      received->refused = true;
    }
  } else if (code == kSendRead) {
    // Its reply would be the write's, which has none.
    NoteUnexpected(Describe(cmd) + " sent in a read call");
    received->refused = true;
    if (!scenario_.strict) {
      const Applied applied = Apply(cmd);
      if (applied == Applied::kChanged) Persist();
      received->damaged = received->damaged || applied == Applied::kDamaged;
    }
  } else {
    const Applied applied = Apply(cmd);
    if (applied == Applied::kChanged) Persist();
    if (applied == Applied::kRefused) {
      NoteUnexpected(Describe(cmd) + ": no such write, or a payload it does not take");
      received->refused = true;
    }
    received->damaged = received->damaged || applied == Applied::kDamaged;
  }
}

// The replies.

std::int32_t EmulatedPrinter::Respond(const Received& received, std::uint32_t code,
                                      std::string* reply, void* out, std::uint32_t outCapacity,
                                      std::uint32_t* outCount) {
  if ((received.refused && scenario_.strict) || received.damaged) return 0;
  if (code != kSendRead) return 1;
  if (!received.answer) {  // nothing complete to answer
    if (!resyncing_ && !received.refused)
      NoteUnexpected("a read call without a whole read request");
    return 0;
  }
  *reply = Reply(*received.answer);
  const std::size_t n = reply->size() < outCapacity ? reply->size() : outCapacity;
  if (out != nullptr && n > 0) std::memcpy(out, reply->data(), n);
  if (outCount != nullptr) *outCount = static_cast<std::uint32_t>(n);
  return 1;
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

void EmulatedPrinter::NoteUnexpected(std::string_view what, std::size_t count) {
  if (unexpected_.size() > kUnexpectedKept) return;
  if (unexpected_.size() == kUnexpectedKept) {
    unexpected_.emplace_back("and more");
    return;
  }
  // Made in place: a stream of garbage makes a note of nearly every call.
  const auto number = [](std::string& s, std::uint64_t n) {
    char digits[20];
    s.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
  };
  std::string& note = unexpected_.emplace_back();
  note.reserve(32 + what.size());
  note += "call ";
  number(note, calls_);
  note += ": ";
  if (count != 0) {
    number(note, count);
    note += ' ';
  }
  note += what;
}

}  // namespace sim
