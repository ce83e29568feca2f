#include "state/bound_tkstat.h"

#include "state/text.h"

namespace updtool {

template <typename Fn>
Fn BoundTkStat::Bind(Fn& slot, const char* name) {
  if (slot != nullptr) return slot;
  if (module_ == nullptr) {
    module_ = loader_.Load(kLibraryFile);
    if (module_ == nullptr) Fail(u"Cannot load the library ", kLibraryFile);
  }
  const EntryAddress address = loader_.Find(module_, name);
  if (address == nullptr) Fail(u"Cannot find the library entry ", name);
  slot = reinterpret_cast<Fn>(address);
  return slot;
}

void BoundTkStat::Fail(std::u16string_view message, std::string_view name) {
  window_.MessageBox(Text(message) + Widen(name), MessageButtons::kOk);
  EndProgram(window_);
}

// The library takes the port name in the platform's wide type, UTF-16 on
// every platform the tool runs on.
std::int32_t BoundTkStat::RnInitialize(const char16_t* portName) {
  return Bind(initialize_, "RnInitialize")(reinterpret_cast<const TkWChar*>(portName));
}
std::int32_t BoundTkStat::RnGetStatus(std::int32_t port) {
  return Bind(getStatus_, "RnGetStatus")(port);
}
std::int32_t BoundTkStat::RnGetVersion(std::int32_t port, char* text) {
  return Bind(getVersion_, "RnGetVersion")(port, text);
}
std::int32_t BoundTkStat::RnGetSensorInfo(std::int32_t port, char* text) {
  return Bind(getSensorInfo_, "RnGetSensorInfo")(port, text);
}
std::int32_t BoundTkStat::RnGetMedia(std::int32_t port, char* text) {
  return Bind(getMedia_, "RnGetMedia")(port, text);
}
std::int32_t BoundTkStat::RnGetMediaLotNo(std::int32_t port, char* text) {
  return Bind(getMediaLotNo_, "RnGetMediaLotNo")(port, text);
}
std::int32_t BoundTkStat::RnGetSerialNo(std::int32_t port, char* text) {
  return Bind(getSerialNo_, "RnGetSerialNo")(port, text);
}
std::int32_t BoundTkStat::RnGetColorDataVersion(std::int32_t port, char* text) {
  return Bind(getColorDataVersion_, "RnGetColorDataVersion")(port, text);
}
std::int32_t BoundTkStat::RnGetColorDataChecksum(std::int32_t port, char* text) {
  return Bind(getColorDataChecksum_, "RnGetColorDataChecksum")(port, text);
}
std::int32_t BoundTkStat::RnGetPQTY(std::int32_t port) {
  return Bind(getPqty_, "RnGetPQTY")(port);
}
std::int32_t BoundTkStat::RnGetCounterL(std::int32_t port) {
  return Bind(getCounterL_, "RnGetCounterL")(port);
}
std::int32_t BoundTkStat::RnGetCounterA(std::int32_t port) {
  return Bind(getCounterA_, "RnGetCounterA")(port);
}
std::int32_t BoundTkStat::RnGetCounterB(std::int32_t port) {
  return Bind(getCounterB_, "RnGetCounterB")(port);
}
std::int32_t BoundTkStat::RnGetMediaCounter(std::int32_t port) {
  return Bind(getMediaCounter_, "RnGetMediaCounter")(port);
}
std::int32_t BoundTkStat::RnGetMediaColorOffset(std::int32_t port) {
  return Bind(getMediaColorOffset_, "RnGetMediaColorOffset")(port);
}
std::int32_t BoundTkStat::RnGetResolutionH(std::int32_t port) {
  return Bind(getResolutionH_, "RnGetResolutionH")(port);
}
std::int32_t BoundTkStat::RnGetResolutionV(std::int32_t port) {
  return Bind(getResolutionV_, "RnGetResolutionV")(port);
}
std::int32_t BoundTkStat::RnGetFreeBuffer(std::int32_t port) {
  return Bind(getFreeBuffer_, "RnGetFreeBuffer")(port);
}
std::int32_t BoundTkStat::RnSetClearCounterA(std::int32_t port) {
  return Bind(setClearCounterA_, "RnSetClearCounterA")(port);
}
std::int32_t BoundTkStat::RnSetClearCounterB(std::int32_t port) {
  return Bind(setClearCounterB_, "RnSetClearCounterB")(port);
}
std::int32_t BoundTkStat::RnSetFirmwUpdateMode(std::int32_t port) {
  return Bind(setFirmwUpdateMode_, "RnSetFirmwUpdateMode")(port);
}
std::int32_t BoundTkStat::RnSetFirmwDataWrite(std::int32_t port, const void* data,
                                              std::int32_t length) {
  return Bind(setFirmwDataWrite_, "RnSetFirmwDataWrite")(port, data, length);
}
std::int32_t BoundTkStat::RnSetColorDataWrite(std::int32_t port, const void* data,
                                              std::int32_t length) {
  return Bind(setColorDataWrite_, "RnSetColorDataWrite")(port, data, length);
}
std::int32_t BoundTkStat::RnSetColorDataVersion(std::int32_t port, const void* data,
                                                std::int32_t length) {
  return Bind(setColorDataVersion_, "RnSetColorDataVersion")(port, data, length);
}
std::int32_t BoundTkStat::RnSetColorDataClear(std::int32_t port) {
  return Bind(setColorDataClear_, "RnSetColorDataClear")(port);
}
std::int32_t BoundTkStat::RnSetCommand(std::int32_t port, const void* data, std::int32_t length) {
  return Bind(setCommand_, "RnSetCommand")(port, data, length);
}
std::int32_t BoundTkStat::RnGetCommandEX(std::int32_t port, const void* request,
                                         std::int32_t requestLength, void* data,
                                         std::int32_t dataCapacity) {
  return Bind(getCommandEx_, "RnGetCommandEX")(port, request, requestLength, data, dataCapacity);
}

}  // namespace updtool
