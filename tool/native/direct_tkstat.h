// The library's entries called in process, over the library's core and a
// monitor of the caller's choosing (an emulated printer, a scripted
// monitor). Natively built only: the Windows program binds tkstat.dll.
#pragma once

#include "exports/library.h"
#include "state/tkstat_api.h"

namespace updtool {

class DirectTkStat final : public TkStatApi {
 public:
  explicit DirectTkStat(tkstat::Monitor& monitor) : lib_(&monitor) {}

  std::int32_t RnInitialize(const char16_t* portName) override;
  std::int32_t RnGetStatus(std::int32_t port) override;
  std::int32_t RnGetVersion(std::int32_t port, char* text) override;
  std::int32_t RnGetSensorInfo(std::int32_t port, char* text) override;
  std::int32_t RnGetMedia(std::int32_t port, char* text) override;
  std::int32_t RnGetMediaLotNo(std::int32_t port, char* text) override;
  std::int32_t RnGetSerialNo(std::int32_t port, char* text) override;
  std::int32_t RnGetColorDataVersion(std::int32_t port, char* text) override;
  std::int32_t RnGetColorDataChecksum(std::int32_t port, char* text) override;
  std::int32_t RnGetPQTY(std::int32_t port) override;
  std::int32_t RnGetCounterL(std::int32_t port) override;
  std::int32_t RnGetCounterA(std::int32_t port) override;
  std::int32_t RnGetCounterB(std::int32_t port) override;
  std::int32_t RnGetMediaCounter(std::int32_t port) override;
  std::int32_t RnGetMediaColorOffset(std::int32_t port) override;
  std::int32_t RnGetResolutionH(std::int32_t port) override;
  std::int32_t RnGetResolutionV(std::int32_t port) override;
  std::int32_t RnGetFreeBuffer(std::int32_t port) override;
  std::int32_t RnSetClearCounterA(std::int32_t port) override;
  std::int32_t RnSetClearCounterB(std::int32_t port) override;
  std::int32_t RnSetFirmwUpdateMode(std::int32_t port) override;
  std::int32_t RnSetFirmwDataWrite(std::int32_t port, const void* data,
                                   std::int32_t length) override;
  std::int32_t RnSetColorDataWrite(std::int32_t port, const void* data,
                                   std::int32_t length) override;
  std::int32_t RnSetColorDataVersion(std::int32_t port, const void* data,
                                     std::int32_t length) override;
  std::int32_t RnSetColorDataClear(std::int32_t port) override;
  std::int32_t RnSetCommand(std::int32_t port, const void* data, std::int32_t length) override;
  std::int32_t RnGetCommandEX(std::int32_t port, const void* request, std::int32_t requestLength,
                              void* data, std::int32_t dataCapacity) override;

 private:
  tkstat::Library lib_;
};

}  // namespace updtool
