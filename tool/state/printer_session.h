// The printer session: every exchange the tool makes with one printer, over
// the port the library registered for it. Reads return what the printer
// said as a typed value, or why there is none; the library's reply areas,
// the counts it returns, the cut each form of reply needs and the host's
// code page are dealt with here and nowhere else.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "state/spooler.h"
#include "state/tkstat_api.h"
#include "state/tool_state.h"

namespace updtool {

// Why a reading has no value.
enum class NoValue : std::uint8_t {
  kNoAnswer,  // the library reported that the query failed
};

// A value the printer gave, or why it gave none.
template <typename T>
class Reading {
 public:
  Reading(T value) : value_(std::move(value)) {}  // NOLINT: a value reads as a reading
  Reading(NoValue why) : why_(why) {}             // NOLINT: so does its absence

  bool Ok() const { return value_.has_value(); }
  explicit operator bool() const { return Ok(); }
  const T& operator*() const { return *value_; }
  const T* operator->() const { return &*value_; }
  // Meaningful only when there is no value.
  NoValue Why() const { return why_; }

 private:
  std::optional<T> value_;
  NoValue why_ = NoValue::kNoAnswer;
};

// A text the printer sent, in the views the tool takes of one reply.
struct PrinterReply {
  // The characters the library counted, one code unit per byte, never past
  // the text's terminator: what the window shows and what read-backs are
  // compared with.
  Text received;
  // Everything up to the terminator, whatever the count said.
  Text whole;
  // The count the library returned.
  std::int32_t count = 0;
  // `received` read in the host's code page, spaces around it trimmed: what
  // records and documents keep.
  Text text;

  // The read-back rule: equal once spaces around both are trimmed, exact
  // and case-sensitive otherwise.
  bool Is(const Text& expected) const;
  // tkstat's display: `text` up to its first carriage return or line feed.
  Text Display() const;
};

// What a status code says of the printer.
enum class StatusClass : std::uint8_t {
  kReady,     // the tool can work with it (its accepted codes)
  kBusy,      // a ready-class or update-mode code the tool does not work with
  kMedia,     // it asks for media
  kError,     // an error code, or a code the library does not know
  kNoAnswer,  // the query failed
};

struct PrinterStatus {
  std::int32_t code = TKSTAT_FAILURE;

  StatusClass Class() const;
  bool Accepted() const { return Class() == StatusClass::kReady; }
  // Back from a flash rewrite: ready, or asking for media.
  bool ReadyAgain() const;
  bool InUpdateMode() const { return code == TKSTAT_UPDATE_MODE_1; }
};

// The printer's text queries the tool makes.
enum class TextQuery : std::uint8_t {
  kFirmwareVersion,
  kSerialNumber,
  kSensor,
  kMedia,
  kMediaLot,
  kColorDataVersion,
  kColorDataChecksum,  // four characters: a longer reply is cut to them
};

// Its number queries.
enum class NumberQuery : std::uint8_t {
  kResolutionH,
  kResolutionV,
  kFreeBuffer,
  kCounterLife,
  kCounterA,
  kCounterB,
  kCounterMatte,
  kCounterM,
  kCounterP,
  kPrintQuantity,
  kMediaCounter,
  kMediaCounterR,
};

// The characters of a colour-data checksum.
inline constexpr std::int32_t kChecksumWidth = 4;

class PrinterSession {
 public:
  // Works on the port handle held in `port` (the tool state's); `codePage`
  // reads the printer's single-byte texts.
  PrinterSession(TkStatApi& api, Spooler& codePage, std::int32_t& port)
      : api_(api), codePage_(codePage), port_(port) {}
  PrinterSession(const PrinterSession&) = delete;
  PrinterSession& operator=(const PrinterSession&) = delete;

  // Registers `portName` with the library and works with that port from
  // then on; the handle, or the library's refusal (negative).
  std::int32_t Register(const Text& portName);
  // The port handle every exchange is made on; 0 until one is registered.
  std::int32_t Port() const { return port_; }

  PrinterStatus Status();
  Reading<PrinterReply> Read(TextQuery query);
  Reading<std::int32_t> Read(NumberQuery query);
  Reading<PrinterReply> FirmwareVersion() { return Read(TextQuery::kFirmwareVersion); }

  // Writes. The update mode's request has no result the tool relies on.
  void EnterUpdateMode();
  // True when the image went out: the monitor took it whole.
  bool WriteFirmware(std::span<const std::uint8_t> image);
  void ClearColorData();
  // The table's version is its data file's name.
  void SetColorDataVersion(const Text& name);
  void WriteColorData(std::span<const std::uint8_t> data);

  // Frames the tool builds itself, for commands the library has no entry
  // for. Send: true when the monitor took the frame. Exchange: the reply's
  // payload is copied to the start of `reply`, whose capacity is stated to
  // the library as `capacity`; its length, or no answer.
  bool SendFrame(std::span<const std::uint8_t> frame);
  Reading<std::int32_t> ExchangeFrame(std::span<const std::uint8_t> request,
                                      std::span<std::uint8_t> reply, std::int32_t capacity);

 private:
  TkStatApi& api_;
  Spooler& codePage_;
  std::int32_t& port_;
};

}  // namespace updtool
