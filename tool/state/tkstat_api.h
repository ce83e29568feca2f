// The library seam: the Rn entries of tkstat.dll that the tool binds, with
// the shapes of the exported entries (single-byte text buffers without a
// capacity argument, a wide port name). Results are those of the library.
#pragma once

#include <cstddef>
#include <cstdint>

namespace updtool {

// Text queries copy the reply text and its terminator into `text`; the tool
// hands them buffers of kTextBufferSize bytes, which no reply can overrun
// (a payload holds at most 4,088 bytes).
inline constexpr std::size_t kTextBufferSize = 4089;

class TkStatApi {
 public:
  virtual ~TkStatApi() = default;

  // Registers a zero-terminated UTF-16 port name; its port handle.
  virtual std::int32_t RnInitialize(const char16_t* portName) = 0;

  // Status code; 0x80000000 on failure.
  virtual std::int32_t RnGetStatus(std::int32_t port) = 0;

  // Text queries: a length, or -1 with `text` untouched.
  virtual std::int32_t RnGetVersion(std::int32_t port, char* text) = 0;
  virtual std::int32_t RnGetSensorInfo(std::int32_t port, char* text) = 0;
  virtual std::int32_t RnGetMedia(std::int32_t port, char* text) = 0;
  virtual std::int32_t RnGetMediaLotNo(std::int32_t port, char* text) = 0;
  virtual std::int32_t RnGetSerialNo(std::int32_t port, char* text) = 0;
  virtual std::int32_t RnGetColorDataVersion(std::int32_t port, char* text) = 0;
  virtual std::int32_t RnGetColorDataChecksum(std::int32_t port, char* text) = 0;

  // Number queries: the number, or -1.
  virtual std::int32_t RnGetPQTY(std::int32_t port) = 0;
  virtual std::int32_t RnGetCounterL(std::int32_t port) = 0;
  virtual std::int32_t RnGetCounterA(std::int32_t port) = 0;
  virtual std::int32_t RnGetCounterB(std::int32_t port) = 0;
  virtual std::int32_t RnGetMediaCounter(std::int32_t port) = 0;
  virtual std::int32_t RnGetMediaColorOffset(std::int32_t port) = 0;
  virtual std::int32_t RnGetResolutionH(std::int32_t port) = 0;
  virtual std::int32_t RnGetResolutionV(std::int32_t port) = 0;
  virtual std::int32_t RnGetFreeBuffer(std::int32_t port) = 0;

  // Writes: the monitor's result (non-zero success), or the entry's own
  // early-failure value.
  virtual std::int32_t RnSetClearCounterA(std::int32_t port) = 0;
  virtual std::int32_t RnSetClearCounterB(std::int32_t port) = 0;
  virtual std::int32_t RnSetFirmwUpdateMode(std::int32_t port) = 0;
  virtual std::int32_t RnSetFirmwDataWrite(std::int32_t port, const void* data,
                                           std::int32_t length) = 0;
  virtual std::int32_t RnSetColorDataWrite(std::int32_t port, const void* data,
                                           std::int32_t length) = 0;
  // Sends `length` rounded up to a multiple of 16 bytes from `data`.
  virtual std::int32_t RnSetColorDataVersion(std::int32_t port, const void* data,
                                             std::int32_t length) = 0;
  virtual std::int32_t RnSetColorDataClear(std::int32_t port) = 0;

  // Generic exchanges for frames the tool builds itself.
  virtual std::int32_t RnSetCommand(std::int32_t port, const void* data, std::int32_t length) = 0;
  // The payload length copied into `data` (at most dataCapacity), or -1.
  virtual std::int32_t RnGetCommandEX(std::int32_t port, const void* request,
                                      std::int32_t requestLength, void* data,
                                      std::int32_t dataCapacity) = 0;
};

}  // namespace updtool
