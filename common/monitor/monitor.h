// The seam to the printer's language monitor. On a PC the library binds the
// monitor library's "MonitorIoControl" entry (tkmon.h) at its first call and
// calls it through this interface; the emulated printer stands behind it,
// and tests put a scripted monitor here. The control codes are tkmon.h's.
#pragma once

#include <cstdint>

#include "tkmon.h"

namespace tkstat {

inline constexpr std::uint32_t kIoctlSend = TKMON_IOCTL_SEND;
inline constexpr std::uint32_t kIoctlSendRead = TKMON_IOCTL_SEND_READ;

class Monitor {
 public:
  virtual ~Monitor() = default;

  // One synchronous exchange with the printer behind `port` (a zero-terminated
  // UTF-16 name). Sends inLength bytes of `in`; for kIoctlSendRead, receives
  // up to outCapacity bytes into `out` and stores their number in *outCount.
  // Returns non-zero on success, 0 on failure; on failure *outCount may hold
  // anything the monitor left there.
  virtual std::int32_t IoControl(const char16_t* port, std::uint32_t code, const void* in,
                                 std::uint32_t inLength, void* out, std::uint32_t outCapacity,
                                 std::uint32_t* outCount) = 0;
};

}  // namespace tkstat
