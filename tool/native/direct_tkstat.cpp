#include "native/direct_tkstat.h"

namespace updtool {

std::int32_t DirectTkStat::RnInitialize(const char16_t* portName) {
  return lib_.PortInitialize(portName);
}
std::int32_t DirectTkStat::RnGetStatus(std::int32_t port) {
  return lib_.GetStatus(port);
}
std::int32_t DirectTkStat::RnGetVersion(std::int32_t port, char* text) {
  return lib_.GetFirmwVersion(port, text);
}
std::int32_t DirectTkStat::RnGetSensorInfo(std::int32_t port, char* text) {
  return lib_.GetSensorInfo(port, text);
}
std::int32_t DirectTkStat::RnGetMedia(std::int32_t port, char* text) {
  return lib_.GetMedia(port, text);
}
std::int32_t DirectTkStat::RnGetMediaLotNo(std::int32_t port, char* text) {
  return lib_.GetMediaLotNo(port, text);
}
std::int32_t DirectTkStat::RnGetSerialNo(std::int32_t port, char* text) {
  return lib_.GetSerialNo(port, text);
}
std::int32_t DirectTkStat::RnGetColorDataVersion(std::int32_t port, char* text) {
  return lib_.GetColorDataVersion(port, text);
}
std::int32_t DirectTkStat::RnGetColorDataChecksum(std::int32_t port, char* text) {
  return lib_.GetColorDataChecksum(port, text);
}
std::int32_t DirectTkStat::RnGetPQTY(std::int32_t port) {
  return lib_.GetPQTY(port);
}
std::int32_t DirectTkStat::RnGetCounterL(std::int32_t port) {
  return lib_.GetCounterL(port);
}
std::int32_t DirectTkStat::RnGetCounterA(std::int32_t port) {
  return lib_.GetCounterA(port);
}
std::int32_t DirectTkStat::RnGetCounterB(std::int32_t port) {
  return lib_.GetCounterB(port);
}
std::int32_t DirectTkStat::RnGetMediaCounter(std::int32_t port) {
  return lib_.GetMediaCounter(port);
}
std::int32_t DirectTkStat::RnGetMediaColorOffset(std::int32_t port) {
  return lib_.GetMediaColorOffset(port);
}
std::int32_t DirectTkStat::RnGetResolutionH(std::int32_t port) {
  return lib_.GetResolutionH(port);
}
std::int32_t DirectTkStat::RnGetResolutionV(std::int32_t port) {
  return lib_.GetResolutionV(port);
}
std::int32_t DirectTkStat::RnGetFreeBuffer(std::int32_t port) {
  return lib_.GetFreeBuffer(port);
}
std::int32_t DirectTkStat::RnSetClearCounterA(std::int32_t port) {
  return lib_.SetClearCounterA(port);
}
std::int32_t DirectTkStat::RnSetClearCounterB(std::int32_t port) {
  return lib_.SetClearCounterB(port);
}
std::int32_t DirectTkStat::RnSetFirmwUpdateMode(std::int32_t port) {
  return lib_.SetFirmwUpdateMode(port);
}
std::int32_t DirectTkStat::RnSetFirmwDataWrite(std::int32_t port, const void* data,
                                               std::int32_t length) {
  return lib_.SetFirmwDataWrite(port, data, length);
}
std::int32_t DirectTkStat::RnSetColorDataWrite(std::int32_t port, const void* data,
                                               std::int32_t length) {
  return lib_.SetColorDataWrite(port, data, length);
}
std::int32_t DirectTkStat::RnSetColorDataVersion(std::int32_t port, const void* data,
                                                 std::int32_t length) {
  return lib_.SetColorDataVersion(port, data, length);
}
std::int32_t DirectTkStat::RnSetColorDataClear(std::int32_t port) {
  return lib_.SetColorDataClear(port);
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
