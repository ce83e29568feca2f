// The library's module-wide state and its three exchanges with the monitor:
// the port table, the command, reply and result areas, SetCommand,
// RnGetCommand and GetCommandEX.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "monitor/monitor.h"
#include "tkstat.h"

namespace tkstat {

inline constexpr std::size_t kPortSlots = 10;
inline constexpr std::size_t kPortNameUnits =
    TKSTAT_PORT_NAME_UNITS;  // 19 characters and the terminator
inline constexpr std::size_t kAreaSize = 4096;
inline constexpr std::size_t kReplyPrefixSize = 8;
inline constexpr std::size_t kMaxPayload = kAreaSize - kReplyPrefixSize;  // 4088

class Transport {
 public:
  // `monitor` may be null (the monitor library lacks its entry): every
  // exchange then fails as a failed exchange does.
  explicit Transport(Monitor* monitor = nullptr) : monitor_(monitor) {}

  void SetMonitor(Monitor* monitor) { monitor_ = monitor; }
  // Empties the port table.
  void ResetPorts() { portCount_ = 0; }
  std::int32_t PortCount() const { return portCount_; }

  // Returns the handle of `name`, registering it in the first free slot when
  // it is new. A null name, a name of 20 or more units, or a new name when
  // all slots are taken: nothing is copied and -1 is returned.
  std::int32_t PortInitialize(const char16_t* name);

  // Sends `length` bytes. Returns the monitor's result; 0 for a handle that
  // names no registered port, a negative length or null data with a length.
  std::int32_t SetCommand(std::int32_t port, const void* data, std::int32_t length);

  // Sends a request and reads the raw reply into `reply`, which must hold
  // replyCapacity + 1 bytes: a zero byte is stored right after the reply
  // (at index 0 when nothing arrived). *replyLength gets the reply's count,
  // never more than replyCapacity. Returns the monitor's result.
  std::int32_t RnGetCommand(std::int32_t port, const void* request, std::int32_t requestLength,
                            void* reply, std::int32_t replyCapacity, std::int32_t* replyLength);

  // Sends a request and copies the reply's payload into `data`. Returns -1
  // when the exchange failed (data untouched), or with nothing sent when
  // `data` is null or dataCapacity negative; else the number of payload
  // bytes copied: the declared length, bounded by the bytes that arrived,
  // by 4088 and by dataCapacity, and never negative.
  std::int32_t GetCommandEX(std::int32_t port, const void* request, std::int32_t requestLength,
                            void* data, std::int32_t dataCapacity);

  // Module-wide work areas shared by the queries and writes.
  std::uint8_t* CommandArea() { return command_.data(); }
  std::uint8_t* ResultArea() { return result_.data(); }

 private:
  const char16_t* PortName(std::int32_t port) const;

  Monitor* monitor_;
  std::array<std::array<char16_t, kPortNameUnits>, kPortSlots> ports_{};
  std::int32_t portCount_ = 0;
  std::array<std::uint8_t, kAreaSize> command_{};
  std::array<std::uint8_t, kAreaSize + 1> reply_{};
  std::array<std::uint8_t, kAreaSize> result_{};
};

}  // namespace tkstat
