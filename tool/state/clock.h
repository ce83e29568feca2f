// The clock seam: the tool's waits.
#pragma once

#include <cstdint>

namespace updtool {

class Clock {
 public:
  virtual ~Clock() = default;
  // Blocks the calling thread for `ms` milliseconds; the window is not
  // refreshed meanwhile.
  virtual void Sleep(std::uint32_t ms) = 0;
  // Milliseconds since some fixed point: for measuring how long things take.
  virtual std::uint64_t NowMs() = 0;
};

}  // namespace updtool
