// The monitor library's entry as the loader hands it over, and the Monitor
// that calls through it. Shared by the attach code of each platform.
#pragma once

#include <cstdint>

#include "monitor/monitor.h"
#include "tkmon.h"

namespace tkstat {

using ::MonitorIoControlFn;

inline constexpr const char* kMonitorEntryName = "MonitorIoControl";

class EntryMonitor final : public Monitor {
 public:
  explicit EntryMonitor(MonitorIoControlFn fn) : fn_(fn) {}
  std::int32_t IoControl(const char16_t* port, std::uint32_t code, const void* in,
                         std::uint32_t inLength, void* out, std::uint32_t outCapacity,
                         std::uint32_t* outCount) override {
    static_assert(sizeof(TkMonChar) == sizeof(char16_t));
    return fn_(reinterpret_cast<const TkMonChar*>(port), code, in, inLength, out, outCapacity,
               outCount);
  }

 private:
  MonitorIoControlFn fn_;
};

// The entry of the monitor library the platform's load hook bound, looked
// up by the platform's attach code; null when there is none (every exchange
// then fails). Called once, at the first call of an entry, never from the
// load hook.
MonitorIoControlFn BoundMonitorEntry();

}  // namespace tkstat
