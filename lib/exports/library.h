// The library's entries over one copy of its module-wide state, each under
// its exported plain name: the one place that says which command and which
// reading rule an entry uses. The exported entries call it on the module's
// copy; native runs of the tool call it on a copy of their own.
//
// Every entry holds the state's lock from its frame to its reply, so calls
// from several threads never mix one call's frame, exchange and reply with
// another's. The monitor is called under the lock, which is not re-entrant:
// a monitor must not call back into the same Library.
#pragma once

#include <cstdint>
#include <mutex>

#include "transport/transport.h"

namespace tkstat {

class Library {
 public:
  explicit Library(Monitor* monitor = nullptr) : t_(monitor) {}

  // Transport.
  std::int32_t PortInitialize(const char16_t* portName);
  std::int32_t SetCommand(std::int32_t port, const void* data, std::int32_t length);
  std::int32_t RnGetCommand(std::int32_t port, const void* request, std::int32_t requestLength,
                            void* reply, std::int32_t replyCapacity, std::int32_t* replyLength);
  std::int32_t GetCommandEX(std::int32_t port, const void* request, std::int32_t requestLength,
                            void* data, std::int32_t dataCapacity);

  // Status and number queries.
  std::int32_t GetStatus(std::int32_t port);
  std::int32_t GetPQTY(std::int32_t port);
  std::int32_t GetCounterL(std::int32_t port);
  std::int32_t GetCounterA(std::int32_t port);
  std::int32_t GetCounterB(std::int32_t port);
  std::int32_t GetCounterMatte(std::int32_t port);
  std::int32_t GetCounterM(std::int32_t port);
  std::int32_t GetCounterP(std::int32_t port);
  std::int32_t GetResolutionH(std::int32_t port);
  std::int32_t GetResolutionV(std::int32_t port);
  std::int32_t GetFreeBuffer(std::int32_t port);
  std::int32_t GetMediaCounter(std::int32_t port);
  std::int32_t GetMediaCounter_R(std::int32_t port);
  std::int32_t GetMediaIdSetInfo(std::int32_t port);
  std::int32_t GetMediaColorOffset(std::int32_t port);

  // Text queries.
  std::int32_t GetFirmwVersion(std::int32_t port, char* text);
  std::int32_t GetSensorInfo(std::int32_t port, char* text);
  std::int32_t GetMedia(std::int32_t port, char* text);
  std::int32_t GetSerialNo(std::int32_t port, char* text);
  std::int32_t GetMediaLotNo(std::int32_t port, char* text);
  std::int32_t GetColorDataVersion(std::int32_t port, char* text);
  std::int32_t GetColorDataChecksum(std::int32_t port, char* text);

  // Writes.
  std::int32_t SetClearCounterA(std::int32_t port);
  std::int32_t SetClearCounterB(std::int32_t port);
  std::int32_t SetClearCounterM(std::int32_t port);
  std::int32_t SetFirmwUpdateMode(std::int32_t port);
  std::int32_t SetColorDataClear(std::int32_t port);
  std::int32_t SetCounterP(std::int32_t port, std::int32_t value);
  std::int32_t SetCutterMode(std::int32_t port, std::int32_t mode);
  std::int32_t SetRetentionMode(std::int32_t port, std::int32_t mode);
  std::int32_t SetFirmwDataWrite(std::int32_t port, const void* data, std::int32_t length);
  std::int32_t SetColorDataWrite(std::int32_t port, const void* data, std::int32_t length);
  std::int32_t SetColorDataVersion(std::int32_t port, const void* data, std::int32_t length);

 private:
  std::mutex mutex_;  // held by each entry for the whole of its use of t_
  Transport t_;
};

}  // namespace tkstat
