// An emulated HR70 printer behind the language monitor's MonitorIoControl:
// it reads the command frames of the byte stream it is sent, answers every
// read command of the catalogue, and behaves like a printer that rewrites
// its flash (update mode, restart, new firmware version) and stores colour
// data tables, counters and settings.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "monitor/monitor.h"
#include "sim/frame_reader.h"

namespace sim {

// The printer's state: what it reports and what it was sent.
struct PrinterState {
  std::string firmwareVersion = "HR70  1.20";
  std::string serial = "HR7075000123";
  std::string sensor = "SENSOR OK";
  std::string media = "MD4x6";  // two prefix letters, then the media name
  std::string mediaLot = "LOT0000000000000001";
  std::int32_t idleStatus = 0;  // plain status number when nothing else is going on
  std::int32_t pqty = 0;
  std::int32_t resolutionH = 300;
  std::int32_t resolutionV = 300;
  std::int32_t freeBuffer = 65536;
  std::int32_t mediaQty = 700;
  std::int32_t mediaIdSet = 1;
  std::string mediaColor = std::string("MC\x00\x00\x01\x02", 6);
  std::int32_t counterLife = 12345;
  std::int32_t counterA = 100;
  std::int32_t counterB = 200;
  std::int32_t counterMatte = 0;
  std::int32_t counterM = 300;
  std::int32_t counterP = 400;
  std::int32_t cutterMode = 0;
  std::int32_t retentionMode = 0;
  std::int32_t printPosAdjust = 0;  // "PRINT_POS_ADJUST", in dots
  // Colour data tables by version (the bytes written as the table's version,
  // up to their first zero byte), and the table the last version write chose.
  std::map<std::string, std::string> tables;
  std::string currentTable;
  // Power was lost while the flash was being rewritten: only the boot
  // loader runs. It reports "FU1" and an empty version until a whole image
  // is written and programmed again.
  std::int32_t bootLoader = 0;
};

// How the printer behaves over time and which faults it shows.
struct Scenario {
  PrinterState initial;
  std::vector<std::string> statusSequence;  // payloads for the first status queries
  std::uint32_t rewriteDelayMs = 1500;      // FLASH_REWRITE until it reports FU1
  std::uint32_t restartMs = 6000;           // FLASH_PROGRAM until it answers again
  std::uint32_t systemErrorPolls = 0;       // status "3000" this often after the restart
  std::int64_t failExchange = 0;            // this call (1-based) fails; 0: none
  std::int64_t failFrom = 0;                // every call from this one fails; 0: none
  std::int64_t powerCutAt = 0;              // power is lost during this call; 0: never
  std::string failCommand;                  // a call completing a frame so named fails
  std::uint32_t receiveTimeoutMs = 2000;    // a frame left incomplete this long is dropped
  std::uint32_t bytesPerSecond = 0;         // the link's speed; 0: no time at all
  std::string checksumOverride;             // answered instead of the real checksum
  std::string transcriptFile;               // appended to on every call when set
  std::string stateFile;                    // loaded at start, saved after each change
  // A command the printer does not know fails its call (and is recorded as
  // unexpected either way). Off, it answers an unknown read with an empty
  // payload and ignores what it cannot read, as a fuzz target needs.
  bool strict = true;
  // The boot loader checks an image's S-records before it programs the
  // flash, and refuses a damaged image: the call fails, strict or not, and
  // the printer keeps the firmware (or the boot loader) it had. Off, it
  // programs whatever it is sent.
  bool checkRecords = true;
};

// The bytes of a call the transcript keeps: all of every frame but an
// image, whose head it keeps.
inline constexpr std::size_t kTranscriptKept = 4096;

struct TranscriptEntry {
  std::uint64_t timeMs;
  std::u16string port;
  std::uint32_t code;
  std::string sent;        // the bytes sent, at most kTranscriptKept of them
  std::size_t sentLength;  // how many were sent
  std::int32_t result;
  std::string reply;
};

// Where the printer keeps what outlives it. Each call says whether it
// stored what it was given; the printer counts and reports the failures.
class PrinterSink {
 public:
  virtual ~PrinterSink() = default;
  // Replaces the kept state by `state`; false when it could not be stored
  // (what was kept before may remain).
  virtual bool Save(const PrinterState& state) = 0;
  // Adds one call to the transcript; false when it could not be written.
  virtual bool Append(const TranscriptEntry& entry) = 0;
};

// The checksum the printer reports for a table: CRC-16/CCITT-FALSE
// (polynomial 0x1021, initial value 0xFFFF) of its data, as four upper-case
// hexadecimal digits.
std::string TableChecksum(const std::string& data);
// The CRC register after `data`, starting from `crc`.
std::uint16_t TableCrc(const std::string& data, std::uint16_t crc = 0xFFFF);
// `data` and two bytes after it chosen so that the whole has the table
// checksum `target` (two free bytes reach every CRC value).
std::string WithTableChecksum(std::string data, std::uint16_t target);

class EmulatedPrinter final : public tkstat::Monitor {
 public:
  using Clock = std::function<std::uint64_t()>;  // milliseconds, never going back
  // Blocks the caller for a number of milliseconds: what sending takes over
  // a link of the scenario's speed. Tests on a virtual clock pass none.
  using Wait = std::function<void(std::uint32_t)>;

  // Without a sink, the scenario's state and transcript files are used
  // (either may be unset: not kept).
  EmulatedPrinter(Scenario scenario, Clock now, Wait wait = {},
                  std::unique_ptr<PrinterSink> sink = nullptr);

  std::int32_t IoControl(const char16_t* port, std::uint32_t code, const void* in,
                         std::uint32_t inLength, void* out, std::uint32_t outCapacity,
                         std::uint32_t* outCount) override;

  // Back to the printer as it was built, as if made anew: the state it
  // started with, no call made, nothing received or pending, and the
  // transcript, frame log, unexpected list and sink errors emptied. The
  // scenario, clock and sink stay; the lists keep their storage, so that a
  // printer reset between runs (a fuzzer's) need not grow them again.
  void Reset();

  const PrinterState& State() const { return state_; }
  const std::vector<TranscriptEntry>& Transcript() const { return transcript_; }
  // The frames received so far, in order (the image of a firmware write is
  // kept as its length only).
  const std::vector<std::string>& FrameLog() const { return frames_; }
  // What the printer could not take, one line each ("call 7: ..."): an
  // unknown command, a read it has no answer for, a write it does not
  // apply, an image it refused (with the line at fault), a header of the
  // wrong form, bytes that start no frame. Bytes
  // that follow a call the printer dropped itself (a scripted fault, its
  // restart) are not counted until a call brings whole frames again.
  const std::vector<std::string>& Unexpected() const { return unexpected_; }
  // The first calls listed as unexpected; "and more" stands for the rest.
  // The first few tell what went wrong, and a stream of garbage (a
  // fuzzer's) neither grows the list without end nor spends its time there.
  static constexpr std::size_t kUnexpectedKept = 20;
  // State saves and transcript lines the sink failed to store, and the
  // latest such failure.
  std::size_t SinkErrors() const { return sinkErrors_; }
  const std::string& LastSinkError() const { return lastSinkError_; }

 private:
  // kRefused: a write it does not know or a payload it cannot read (the
  // call fails when strict); kDamaged: an image the boot loader refused
  // (the call fails, strict or not).
  enum class Applied { kChanged, kUnchanged, kRefused, kDamaged };
  // What the frames of one call came to.
  struct Received {
    std::optional<std::string> answer;  // the payload for the call's last read
    bool refused = false;               // something of the call the printer could not take
    bool damaged = false;               // an image its boot loader refused
    bool failed = false;                // a frame the scenario fails: the call fails there and then
  };

  // The faults the scenario injects. CallLost: the call is lost to a
  // scripted fault, a power cut or the printer's restart (done first when
  // its time is up), with what that does to the printer; FailsCommand: a
  // frame whose call the scenario fails, the frame having no effect.
  bool CallLost(const TranscriptEntry& call);
  bool FailsCommand(const Frame& f) const;
  // The frames: the call's bytes fed to the reader, and every whole frame
  // they complete taken in turn, a read answered, a write applied; what the
  // printer cannot take is noted.
  Received ReadFrames(std::uint32_t code, const void* in, std::size_t sent, std::uint64_t timeMs);
  void TakeFrame(const Frame& f, std::uint32_t code, Received* received);
  // The reply: the call's result and, for a read call, the answer as the
  // reply (kept in *reply) copied out up to outCapacity bytes.
  std::int32_t Respond(const Received& received, std::uint32_t code, std::string* reply, void* out,
                       std::uint32_t outCapacity, std::uint32_t* outCount);

  std::optional<std::string> Answer(const Frame& f);
  Applied Apply(const Frame& f);
  // How much of a payload the reader keeps: a whole image, up to the
  // longest one a sender's buffer holds, when the boot loader checks images.
  FrameReader Reader() const;
  // The boot loader's check of the image of the FLASH_PROGRAM frame the
  // reader has just given; a note of what is wrong with it, empty when
  // nothing is.
  std::string ImageFault(const Frame& f) const;
  // The frame's length field against the form the printer knows for it.
  bool LengthFormFits(const Frame& f) const;
  // Notes a call the printer did not expect, with its number; a count, when
  // given, goes before the text ("3 bytes that start no frame").
  void NoteUnexpected(std::string_view what, std::size_t count = 0);
  // A call dropped or a frame given up: what follows may be the rest of it.
  void LoseSync(bool broke) { resyncing_ = resyncing_ || broke; }
  std::string StatusPayload();
  void FinishRestart();
  // Back from a power loss: what was held in memory is gone.
  void PowerUp();
  void Persist();
  void Record(TranscriptEntry&& e);
  void SinkFailed(const char* what);

  Scenario scenario_;
  Clock now_;
  Wait wait_;
  PrinterState startState_;  // the scenario's, or what the state file held
  PrinterState state_;
  FrameReader reader_;
  std::int64_t calls_ = 0;
  std::size_t statusIndex_ = 0;
  std::uint64_t rewriteAt_ = 0;  // when FLASH_REWRITE arrived (0: not in update mode)
  bool updateMode_ = false;
  bool restarting_ = false;
  std::uint64_t restartUntil_ = 0;  // exchanges fail until then
  std::uint64_t lastReceived_ = 0;  // when the last bytes arrived
  std::string pendingVersion_;      // firmware version of the image being flashed
  std::uint32_t systemErrorsLeft_ = 0;
  std::vector<TranscriptEntry> transcript_;
  std::vector<std::string> frames_;
  std::unique_ptr<PrinterSink> sink_;
  std::vector<std::string> unexpected_;
  bool resyncing_ = false;
  std::size_t sinkErrors_ = 0;
  std::string lastSinkError_;
};

}  // namespace sim
