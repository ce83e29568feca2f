// The exported entries. Each one enters the library's single module-wide
// state and returns a plain result; nothing thrown inside crosses out.
#include <cstdint>
#include <exception>
#include <optional>

#include "frame/frame.h"
#include "monitor_entry.h"
#include "queries/info.h"
#include "queries/status.h"
#include "tkstat.h"
#include "transport/transport.h"
#include "writes/writes.h"

namespace tkstat {
namespace {

Transport& Lib() {
  static Transport lib;
  return lib;
}

std::optional<EntryMonitor>& BoundMonitor() {
  static std::optional<EntryMonitor> monitor;
  return monitor;
}

template <typename F>
std::int32_t Guard(std::int32_t failure, F&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return failure;
  }
}

using frame::Cmd;

std::int32_t Number(std::int32_t port, Cmd cmd) {
  return Guard(-1, [&] { return NumberQuery(Lib(), port, cmd); });
}

std::int32_t Text(std::int32_t port, Cmd cmd, TextRule rule, char* text) {
  return Guard(-1, [&] { return TextQuery(Lib(), port, cmd, rule, text); });
}

}  // namespace

void AttachMonitor(MonitorIoControlFn fn) {
  auto& bound = BoundMonitor();
  if (fn != nullptr) {
    bound.emplace(fn);
    Lib().SetMonitor(&*bound);
  } else {
    bound.reset();
    Lib().SetMonitor(nullptr);
  }
  Lib().ResetPorts();
}

void DetachMonitor() {
  Lib().ResetPorts();
}

}  // namespace tkstat

using tkstat::Cmd;
using tkstat::Guard;
using tkstat::Lib;
using tkstat::Number;
using tkstat::Text;
using tkstat::TextRule;

// The entries under internal names; the export table (entries.inc) gives
// them their exported names and ordinals.
extern "C" {

// Transport.
std::int32_t TKSTAT_CALL TkStat_PortInitialize(const TkWChar* portName) {
  return Guard(-1,
               [&] { return Lib().PortInitialize(reinterpret_cast<const char16_t*>(portName)); });
}
std::int32_t TKSTAT_CALL TkStat_SetCommand(std::int32_t port, const void* data,
                                           std::int32_t length) {
  return Guard(0, [&] { return Lib().SetCommand(port, data, length); });
}
std::int32_t TKSTAT_CALL TkStat_RnGetCommand(std::int32_t port, const void* request,
                                             std::int32_t requestLength, void* reply,
                                             std::int32_t replyCapacity,
                                             std::int32_t* replyLength) {
  return Guard(0, [&] {
    return Lib().RnGetCommand(port, request, requestLength, reply, replyCapacity, replyLength);
  });
}
std::int32_t TKSTAT_CALL TkStat_GetCommandEX(std::int32_t port, const void* request,
                                             std::int32_t requestLength, void* data,
                                             std::int32_t dataCapacity) {
  return Guard(
      -1, [&] { return Lib().GetCommandEX(port, request, requestLength, data, dataCapacity); });
}

// Status.
std::int32_t TKSTAT_CALL TkStat_GetStatus(std::int32_t port) {
  return Guard(tkstat::kStatusFailure, [&] { return tkstat::GetStatus(Lib(), port); });
}

// Number queries.
std::int32_t TKSTAT_CALL TkStat_GetPQTY(std::int32_t port) {
  return Number(port, Cmd::kPqty);
}
std::int32_t TKSTAT_CALL TkStat_GetCounterL(std::int32_t port) {
  return Number(port, Cmd::kCounterLife);
}
std::int32_t TKSTAT_CALL TkStat_GetCounterA(std::int32_t port) {
  return Number(port, Cmd::kCounterA);
}
std::int32_t TKSTAT_CALL TkStat_GetCounterB(std::int32_t port) {
  return Number(port, Cmd::kCounterB);
}
std::int32_t TKSTAT_CALL TkStat_GetCounterMatte(std::int32_t port) {
  return Number(port, Cmd::kCounterMatte);
}
std::int32_t TKSTAT_CALL TkStat_GetCounterM(std::int32_t port) {
  return Number(port, Cmd::kCounterM);
}
std::int32_t TKSTAT_CALL TkStat_GetCounterP(std::int32_t port) {
  return Number(port, Cmd::kCounterP);
}
std::int32_t TKSTAT_CALL TkStat_GetResolutionH(std::int32_t port) {
  return Number(port, Cmd::kResolutionH);
}
std::int32_t TKSTAT_CALL TkStat_GetResolutionV(std::int32_t port) {
  return Number(port, Cmd::kResolutionV);
}
std::int32_t TKSTAT_CALL TkStat_GetFreeBuffer(std::int32_t port) {
  return Number(port, Cmd::kFreeBuffer);
}
std::int32_t TKSTAT_CALL TkStat_GetMediaCounter(std::int32_t port) {
  return Number(port, Cmd::kMediaQty);
}
std::int32_t TKSTAT_CALL TkStat_GetMediaCounter_R(std::int32_t port) {
  return Guard(-1, [&] { return tkstat::GetMediaCounterR(Lib(), port); });
}
std::int32_t TKSTAT_CALL TkStat_GetMediaIdSetInfo(std::int32_t port) {
  return Guard(-1, [&] { return tkstat::GetMediaIdSetInfo(Lib(), port); });
}
std::int32_t TKSTAT_CALL TkStat_GetMediaColorOffset(std::int32_t port) {
  return Guard(-1, [&] { return tkstat::GetMediaColorOffset(Lib(), port); });
}

// Text queries.
std::int32_t TKSTAT_CALL TkStat_GetFirmwVersion(std::int32_t port, char* text) {
  return Text(port, Cmd::kFirmwareVersion, TextRule::kLessOne, text);
}
std::int32_t TKSTAT_CALL TkStat_GetSensorInfo(std::int32_t port, char* text) {
  return Text(port, Cmd::kSensor, TextRule::kLessOne, text);
}
std::int32_t TKSTAT_CALL TkStat_GetMedia(std::int32_t port, char* text) {
  return Text(port, Cmd::kMedia, TextRule::kFromThird, text);
}
std::int32_t TKSTAT_CALL TkStat_GetSerialNo(std::int32_t port, char* text) {
  return Text(port, Cmd::kSerialNumber, TextRule::kLessOne, text);
}
std::int32_t TKSTAT_CALL TkStat_GetMediaLotNo(std::int32_t port, char* text) {
  return Text(port, Cmd::kMediaLot, TextRule::kFixedTwenty, text);
}
std::int32_t TKSTAT_CALL TkStat_GetColorDataVersion(std::int32_t port, char* text) {
  return Text(port, Cmd::kColorVersionRead, TextRule::kWhole, text);
}
std::int32_t TKSTAT_CALL TkStat_GetColorDataChecksum(std::int32_t port, char* text) {
  return Text(port, Cmd::kColorChecksum, TextRule::kLessOne, text);
}

// Writes.
std::int32_t TKSTAT_CALL TkStat_SetClearCounterA(std::int32_t port) {
  return Guard(0, [&] { return tkstat::SetClearCounter(Lib(), port, 'A'); });
}
std::int32_t TKSTAT_CALL TkStat_SetClearCounterB(std::int32_t port) {
  return Guard(0, [&] { return tkstat::SetClearCounter(Lib(), port, 'B'); });
}
std::int32_t TKSTAT_CALL TkStat_SetClearCounterM(std::int32_t port) {
  return Guard(0, [&] { return tkstat::SetClearCounter(Lib(), port, 'M'); });
}
std::int32_t TKSTAT_CALL TkStat_SetFirmwUpdateMode(std::int32_t port) {
  return Guard(0, [&] { return tkstat::SendFrame(Lib(), port, Cmd::kFlashRewrite); });
}
std::int32_t TKSTAT_CALL TkStat_SetColorDataClear(std::int32_t port) {
  return Guard(0, [&] { return tkstat::SendFrame(Lib(), port, Cmd::kColorDataClear); });
}
std::int32_t TKSTAT_CALL TkStat_SetCounterP(std::int32_t port, std::int32_t value) {
  return Guard(0, [&] { return tkstat::SetValue(Lib(), port, Cmd::kCounterPSet, value, 0); });
}
std::int32_t TKSTAT_CALL TkStat_SetCutterMode(std::int32_t port, std::int32_t mode) {
  return Guard(-1, [&] { return tkstat::SetValue(Lib(), port, Cmd::kCutter, mode, -1); });
}
std::int32_t TKSTAT_CALL TkStat_SetRetentionMode(std::int32_t port, std::int32_t mode) {
  return Guard(-1, [&] { return tkstat::SetValue(Lib(), port, Cmd::kRetention, mode, -1); });
}
std::int32_t TKSTAT_CALL TkStat_SetFirmwDataWrite(std::int32_t port, const void* data,
                                                  std::int32_t length) {
  return Guard(-1,
               [&] { return tkstat::SetDataWrite(Lib(), port, Cmd::kFlashProgram, data, length); });
}
std::int32_t TKSTAT_CALL TkStat_SetColorDataWrite(std::int32_t port, const void* data,
                                                  std::int32_t length) {
  return Guard(
      -1, [&] { return tkstat::SetDataWrite(Lib(), port, Cmd::kColorDataWrite, data, length); });
}
std::int32_t TKSTAT_CALL TkStat_SetColorDataVersion(std::int32_t port, const void* data,
                                                    std::int32_t length) {
  return Guard(1, [&] { return tkstat::SetColorDataVersion(Lib(), port, data, length); });
}

}  // extern "C"

#if !defined(_WIN32)
// Natively every exported name is an alias of its entry, so an Rn name and
// its plain twin enter the same code, as the Windows export table makes them.
// Each alias is checked against its prototype in tkstat.h.
#define TKSTAT_ENTRY(ordinal, name, target, argBytes) \
  extern "C" TKSTAT_API decltype(TkStat_##target) name __attribute__((alias("TkStat_" #target)));
#include "entries.inc"
#undef TKSTAT_ENTRY
#endif
