/*
 * Carries out each library entry on one Library's state. Every method takes mutex_ through a
 * lock_guard, then either hands the call to the Transport t_ or passes t_ to a free query or write
 * function together with the frame command and reading rule that entry needs. The lock is held
 * until that function returns, so one caller's frame, exchange and reply finish before another's
 * begin. For the same reason, nothing reached from here may call back into this Library.
 */
#include "exports/library.h"

#include "entries/entries.h"
#include "frame/frame.h"
#include "queries/info.h"
#include "queries/status.h"
#include "writes/writes.h"

namespace tkstat {

using frame::Cmd;

// Registering a name takes the same lock as the exchanges, so it never overlaps a call that is
// using t_.
std::int32_t Library::PortInitialize(const char16_t* portName) {
  const std::lock_guard lock(mutex_);
  return t_.PortInitialize(portName);
}
std::int32_t Library::SetCommand(std::int32_t port, const void* data, std::int32_t length) {
  const std::lock_guard lock(mutex_);
  return t_.SetCommand(port, data, length);
}
std::int32_t Library::RnGetCommand(std::int32_t port, const void* request,
                                   std::int32_t requestLength, void* reply,
                                   std::int32_t replyCapacity, std::int32_t* replyLength) {
  const std::lock_guard lock(mutex_);
  return t_.RnGetCommand(port, request, requestLength, reply, replyCapacity, replyLength);
}
std::int32_t Library::GetCommandEX(std::int32_t port, const void* request,
                                   std::int32_t requestLength, void* data,
                                   std::int32_t dataCapacity) {
  const std::lock_guard lock(mutex_);
  return t_.GetCommandEX(port, request, requestLength, data, dataCapacity);
}

// The tkstat:: prefix is needed because inside a member the unqualified name finds
// Library::GetStatus first, not the free function. GetMediaIdSetInfo, GetMediaColorOffset and
// SetColorDataVersion below are qualified for the same reason.
std::int32_t Library::GetStatus(std::int32_t port) {
  const std::lock_guard lock(mutex_);
  return tkstat::GetStatus(t_, port);
}
// The number queries differ only in the Cmd they send; NumberQuery turns the reply into the
// number, 0 or -1.
std::int32_t Library::GetPQTY(std::int32_t port) {
  const std::lock_guard lock(mutex_);
  return NumberQuery(t_, port, Cmd::kPqty);
}
std::int32_t Library::GetCounterL(std::int32_t port) {
  const std::lock_guard lock(mutex_);
  return NumberQuery(t_, port, Cmd::kCounterLife);
}
std::int32_t Library::GetCounterA(std::int32_t port) {
  const std::lock_guard lock(mutex_);
  return NumberQuery(t_, port, Cmd::kCounterA);
}
std::int32_t Library::GetCounterB(std::int32_t port) {
  const std::lock_guard lock(mutex_);
  return NumberQuery(t_, port, Cmd::kCounterB);
}
std::int32_t Library::GetCounterMatte(std::int32_t port) {
  const std::lock_guard lock(mutex_);
  return NumberQuery(t_, port, Cmd::kCounterMatte);
}
std::int32_t Library::GetCounterM(std::int32_t port) {
  const std::lock_guard lock(mutex_);
  return NumberQuery(t_, port, Cmd::kCounterM);
}
std::int32_t Library::GetCounterP(std::int32_t port) {
  const std::lock_guard lock(mutex_);
  return NumberQuery(t_, port, Cmd::kCounterP);
}
std::int32_t Library::GetResolutionH(std::int32_t port) {
  const std::lock_guard lock(mutex_);
  return NumberQuery(t_, port, Cmd::kResolutionH);
}
std::int32_t Library::GetResolutionV(std::int32_t port) {
  const std::lock_guard lock(mutex_);
  return NumberQuery(t_, port, Cmd::kResolutionV);
}
std::int32_t Library::GetFreeBuffer(std::int32_t port) {
  const std::lock_guard lock(mutex_);
  return NumberQuery(t_, port, Cmd::kFreeBuffer);
}
std::int32_t Library::GetMediaCounter(std::int32_t port) {
  const std::lock_guard lock(mutex_);
  return NumberQuery(t_, port, Cmd::kMediaQty);
}
// The free function's name differs from the member's, so no qualification is needed here.
std::int32_t Library::GetMediaCounter_R(std::int32_t port) {
  const std::lock_guard lock(mutex_);
  return GetMediaCounterR(t_, port);
}
std::int32_t Library::GetMediaIdSetInfo(std::int32_t port) {
  const std::lock_guard lock(mutex_);
  return tkstat::GetMediaIdSetInfo(t_, port);
}
std::int32_t Library::GetMediaColorOffset(std::int32_t port) {
  const std::lock_guard lock(mutex_);
  return tkstat::GetMediaColorOffset(t_, port);
}

// TextRule decides how the reply's length becomes the result. kLessOne is the usual rule; only the
// media, lot-number and colour-version queries choose another.
std::int32_t Library::GetFirmwVersion(std::int32_t port, char* text) {
  const std::lock_guard lock(mutex_);
  return TextQuery(t_, port, Cmd::kFirmwareVersion, TextRule::kLessOne, text);
}
std::int32_t Library::GetSensorInfo(std::int32_t port, char* text) {
  const std::lock_guard lock(mutex_);
  return TextQuery(t_, port, Cmd::kSensor, TextRule::kLessOne, text);
}
// kFromThird starts the copy at the text's third byte.
std::int32_t Library::GetMedia(std::int32_t port, char* text) {
  const std::lock_guard lock(mutex_);
  return TextQuery(t_, port, Cmd::kMedia, TextRule::kFromThird, text);
}
std::int32_t Library::GetSerialNo(std::int32_t port, char* text) {
  const std::lock_guard lock(mutex_);
  return TextQuery(t_, port, Cmd::kSerialNumber, TextRule::kLessOne, text);
}
std::int32_t Library::GetMediaLotNo(std::int32_t port, char* text) {
  const std::lock_guard lock(mutex_);
  // kFixedTwenty returns 20 whatever the reply's length, while kWhole below returns the full
  // length rather than one less.
  return TextQuery(t_, port, Cmd::kMediaLot, TextRule::kFixedTwenty, text);
}
std::int32_t Library::GetColorDataVersion(std::int32_t port, char* text) {
  const std::lock_guard lock(mutex_);
  return TextQuery(t_, port, Cmd::kColorVersionRead, TextRule::kWhole, text);
}
std::int32_t Library::GetColorDataChecksum(std::int32_t port, char* text) {
  const std::lock_guard lock(mutex_);
  return TextQuery(t_, port, Cmd::kColorChecksum, TextRule::kLessOne, text);
}

std::int32_t Library::SetClearCounterA(std::int32_t port) {
  const std::lock_guard lock(mutex_);
  // The three counter clears share SetClearCounter and differ only in the letter passed.
  return SetClearCounter(t_, port, 'A');
}
std::int32_t Library::SetClearCounterB(std::int32_t port) {
  const std::lock_guard lock(mutex_);
  return SetClearCounter(t_, port, 'B');
}
std::int32_t Library::SetClearCounterM(std::int32_t port) {
  const std::lock_guard lock(mutex_);
  return SetClearCounter(t_, port, 'M');
}
std::int32_t Library::SetFirmwUpdateMode(std::int32_t port) {
  const std::lock_guard lock(mutex_);
  // These are argument-free commands of one frame, and SendFrame returns the monitor's result as
  // is.
  return SendFrame(t_, port, Cmd::kFlashRewrite);
}
std::int32_t Library::SetColorDataClear(std::int32_t port) {
  const std::lock_guard lock(mutex_);
  return SendFrame(t_, port, Cmd::kColorDataClear);
}
std::int32_t Library::SetCounterP(std::int32_t port, std::int32_t value) {
  const std::lock_guard lock(mutex_);
  // EntryFailure is consteval, so the early-failure value is read from the entry table at compile
  // time and matches what the exported entry returns when something throws. A name that is not a
  // core of the table fails to compile. Each setter passes its own name because SetCounterP's
  // value differs from the modes'.
  return SetValue(t_, port, Cmd::kCounterPSet, value, EntryFailure("SetCounterP"));
}
std::int32_t Library::SetCutterMode(std::int32_t port, std::int32_t mode) {
  const std::lock_guard lock(mutex_);
  return SetValue(t_, port, Cmd::kCutter, mode, EntryFailure("SetCutterMode"));
}
std::int32_t Library::SetRetentionMode(std::int32_t port, std::int32_t mode) {
  const std::lock_guard lock(mutex_);
  return SetValue(t_, port, Cmd::kRetention, mode, EntryFailure("SetRetentionMode"));
}
std::int32_t Library::SetFirmwDataWrite(std::int32_t port, const void* data, std::int32_t length) {
  const std::lock_guard lock(mutex_);
  // The two data writes share SetDataWrite and differ only in Cmd.
  return SetDataWrite(t_, port, Cmd::kFlashProgram, data, length);
}
std::int32_t Library::SetColorDataWrite(std::int32_t port, const void* data, std::int32_t length) {
  const std::lock_guard lock(mutex_);
  return SetDataWrite(t_, port, Cmd::kColorDataWrite, data, length);
}
std::int32_t Library::SetColorDataVersion(std::int32_t port, const void* data,
                                          std::int32_t length) {
  const std::lock_guard lock(mutex_);
  return tkstat::SetColorDataVersion(t_, port, data, length);
}

}  // namespace tkstat
