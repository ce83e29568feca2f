#include "native/direct_tkstat.h"

#include "frame/frame.h"
#include "queries/info.h"
#include "queries/status.h"
#include "writes/writes.h"

namespace updtool {

using tkstat::TextQuery;
using tkstat::TextRule;
using tkstat::frame::Cmd;

std::int32_t DirectTkStat::RnInitialize(const char16_t* portName) {
  return lib_.PortInitialize(portName);
}
std::int32_t DirectTkStat::RnGetStatus(std::int32_t port) {
  return tkstat::GetStatus(lib_, port);
}
std::int32_t DirectTkStat::RnGetVersion(std::int32_t port, char* text) {
  return TextQuery(lib_, port, Cmd::kFirmwareVersion, TextRule::kLessOne, text);
}
std::int32_t DirectTkStat::RnGetSensorInfo(std::int32_t port, char* text) {
  return TextQuery(lib_, port, Cmd::kSensor, TextRule::kLessOne, text);
}
std::int32_t DirectTkStat::RnGetMedia(std::int32_t port, char* text) {
  return TextQuery(lib_, port, Cmd::kMedia, TextRule::kFromThird, text);
}
std::int32_t DirectTkStat::RnGetMediaLotNo(std::int32_t port, char* text) {
  return TextQuery(lib_, port, Cmd::kMediaLot, TextRule::kFixedTwenty, text);
}
std::int32_t DirectTkStat::RnGetSerialNo(std::int32_t port, char* text) {
  return TextQuery(lib_, port, Cmd::kSerialNumber, TextRule::kLessOne, text);
}
std::int32_t DirectTkStat::RnGetColorDataVersion(std::int32_t port, char* text) {
  return TextQuery(lib_, port, Cmd::kColorVersionRead, TextRule::kWhole, text);
}
std::int32_t DirectTkStat::RnGetColorDataChecksum(std::int32_t port, char* text) {
  return TextQuery(lib_, port, Cmd::kColorChecksum, TextRule::kLessOne, text);
}
std::int32_t DirectTkStat::RnGetPQTY(std::int32_t port) {
  return tkstat::NumberQuery(lib_, port, Cmd::kPqty);
}
std::int32_t DirectTkStat::RnGetCounterL(std::int32_t port) {
  return tkstat::NumberQuery(lib_, port, Cmd::kCounterLife);
}
std::int32_t DirectTkStat::RnGetCounterA(std::int32_t port) {
  return tkstat::NumberQuery(lib_, port, Cmd::kCounterA);
}
std::int32_t DirectTkStat::RnGetCounterB(std::int32_t port) {
  return tkstat::NumberQuery(lib_, port, Cmd::kCounterB);
}
std::int32_t DirectTkStat::RnGetMediaCounter(std::int32_t port) {
  return tkstat::NumberQuery(lib_, port, Cmd::kMediaQty);
}
std::int32_t DirectTkStat::RnGetMediaColorOffset(std::int32_t port) {
  return tkstat::GetMediaColorOffset(lib_, port);
}
std::int32_t DirectTkStat::RnGetResolutionH(std::int32_t port) {
  return tkstat::NumberQuery(lib_, port, Cmd::kResolutionH);
}
std::int32_t DirectTkStat::RnGetResolutionV(std::int32_t port) {
  return tkstat::NumberQuery(lib_, port, Cmd::kResolutionV);
}
std::int32_t DirectTkStat::RnGetFreeBuffer(std::int32_t port) {
  return tkstat::NumberQuery(lib_, port, Cmd::kFreeBuffer);
}
std::int32_t DirectTkStat::RnSetClearCounterA(std::int32_t port) {
  return tkstat::SetClearCounter(lib_, port, 'A');
}
std::int32_t DirectTkStat::RnSetClearCounterB(std::int32_t port) {
  return tkstat::SetClearCounter(lib_, port, 'B');
}
std::int32_t DirectTkStat::RnSetFirmwUpdateMode(std::int32_t port) {
  return tkstat::SendFrame(lib_, port, Cmd::kFlashRewrite);
}
std::int32_t DirectTkStat::RnSetFirmwDataWrite(std::int32_t port, const void* data,
                                               std::int32_t length) {
  return tkstat::SetDataWrite(lib_, port, Cmd::kFlashProgram, data, length);
}
std::int32_t DirectTkStat::RnSetColorDataWrite(std::int32_t port, const void* data,
                                               std::int32_t length) {
  return tkstat::SetDataWrite(lib_, port, Cmd::kColorDataWrite, data, length);
}
std::int32_t DirectTkStat::RnSetColorDataVersion(std::int32_t port, const void* data,
                                                 std::int32_t length) {
  return tkstat::SetColorDataVersion(lib_, port, data, length);
}
std::int32_t DirectTkStat::RnSetColorDataClear(std::int32_t port) {
  return tkstat::SendFrame(lib_, port, Cmd::kColorDataClear);
}
std::int32_t DirectTkStat::RnSetCommand(std::int32_t port, const void* data, std::int32_t length) {
  return lib_.SetCommand(port, data, length);
}
std::int32_t DirectTkStat::RnGetCommandEX(std::int32_t port, const void* request,
                                          std::int32_t requestLength, void* data,
                                          std::int32_t dataCapacity) {
  return lib_.GetCommandEX(port, request, requestLength, data, dataCapacity);
}

}  // namespace updtool
