// A clock for tests: every wait is recorded and returns at once, moving the
// virtual time on.
#pragma once

#include <cstdint>
#include <vector>

#include "state/clock.h"

namespace updtool::testing {

class VirtualClock final : public Clock {
 public:
  void Sleep(std::uint32_t ms) override {
    waits.push_back(ms);
    now += ms;
  }
  std::uint64_t NowMs() override { return now; }
  std::uint64_t now = 0;  // milliseconds
  std::vector<std::uint32_t> waits;
};

}  // namespace updtool::testing
