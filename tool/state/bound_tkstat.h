// The library bound at run time: "tkstat.dll" is loaded at the first call of
// any entry, and each entry is looked up by its name at its own first call;
// later calls use the address found then. A library or an entry that cannot
// be found stops the program with an error message.
#pragma once

#include <cstdint>
#include <string_view>

#include "state/tkstat_api.h"
#include "state/window.h"
#include "tkstat.h"

namespace updtool {

using ModuleHandle = void*;
using EntryAddress = void (*)();

// The platform's loader (LoadLibrary/GetProcAddress on Windows).
class ModuleLoader {
 public:
  virtual ~ModuleLoader() = default;
  // Loads a library by its file name, searched for in the platform's usual
  // way. Null when it cannot be loaded.
  virtual ModuleHandle Load(const char* fileName) = 0;
  // The address of the entry `name` of a loaded library; null when absent.
  virtual EntryAddress Find(ModuleHandle module, const char* name) = 0;
};

inline constexpr char kLibraryFile[] = "tkstat.dll";

class BoundTkStat final : public TkStatApi {
 public:
  // `window` shows the error message and ends the program on a failed
  // load or lookup.
  BoundTkStat(ModuleLoader& loader, Window& window) : loader_(loader), window_(window) {}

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
  // The entry's address, bound at its first call. Types come from the
  // library's own header, so they carry its calling convention.
  template <typename Fn>
  Fn Bind(Fn& slot, const char* name);
  [[noreturn]] void Fail(std::u16string_view message, std::string_view name);

  ModuleLoader& loader_;
  Window& window_;
  ModuleHandle module_ = nullptr;

  decltype(&::RnInitialize) initialize_ = nullptr;
  decltype(&::RnGetStatus) getStatus_ = nullptr;
  decltype(&::RnGetVersion) getVersion_ = nullptr;
  decltype(&::RnGetSensorInfo) getSensorInfo_ = nullptr;
  decltype(&::RnGetMedia) getMedia_ = nullptr;
  decltype(&::RnGetMediaLotNo) getMediaLotNo_ = nullptr;
  decltype(&::RnGetSerialNo) getSerialNo_ = nullptr;
  decltype(&::RnGetColorDataVersion) getColorDataVersion_ = nullptr;
  decltype(&::RnGetColorDataChecksum) getColorDataChecksum_ = nullptr;
  decltype(&::RnGetPQTY) getPqty_ = nullptr;
  decltype(&::RnGetCounterL) getCounterL_ = nullptr;
  decltype(&::RnGetCounterA) getCounterA_ = nullptr;
  decltype(&::RnGetCounterB) getCounterB_ = nullptr;
  decltype(&::RnGetMediaCounter) getMediaCounter_ = nullptr;
  decltype(&::RnGetMediaColorOffset) getMediaColorOffset_ = nullptr;
  decltype(&::RnGetResolutionH) getResolutionH_ = nullptr;
  decltype(&::RnGetResolutionV) getResolutionV_ = nullptr;
  decltype(&::RnGetFreeBuffer) getFreeBuffer_ = nullptr;
  decltype(&::RnSetClearCounterA) setClearCounterA_ = nullptr;
  decltype(&::RnSetClearCounterB) setClearCounterB_ = nullptr;
  decltype(&::RnSetFirmwUpdateMode) setFirmwUpdateMode_ = nullptr;
  decltype(&::RnSetFirmwDataWrite) setFirmwDataWrite_ = nullptr;
  decltype(&::RnSetColorDataWrite) setColorDataWrite_ = nullptr;
  decltype(&::RnSetColorDataVersion) setColorDataVersion_ = nullptr;
  decltype(&::RnSetColorDataClear) setColorDataClear_ = nullptr;
  decltype(&::RnSetCommand) setCommand_ = nullptr;
  decltype(&::RnGetCommandEX) getCommandEx_ = nullptr;
};

}  // namespace updtool
