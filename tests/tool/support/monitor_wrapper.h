// Forwards every exchange to another monitor: a test double derives from it
// and overrides only what it changes, as SpoolerWrapper does for the
// spooler.
#pragma once

#include <cstdint>

#include "monitor/monitor.h"

namespace updtool::testing {

class MonitorWrapper : public tkstat::Monitor {
 public:
  explicit MonitorWrapper(tkstat::Monitor& target) : target_(target) {}
  tkstat::Monitor& target() { return target_; }

  std::int32_t IoControl(const char16_t* port, std::uint32_t code, const void* in,
                         std::uint32_t inLength, void* out, std::uint32_t outCapacity,
                         std::uint32_t* outCount) override {
    return target_.IoControl(port, code, in, inLength, out, outCapacity, outCount);
  }

 private:
  tkstat::Monitor& target_;
};

}  // namespace updtool::testing
