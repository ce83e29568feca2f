// A monitor whose every answer comes from the fuzzer's input: the result,
// the reply bytes (usually a length prefix and a payload) and the count it
// reports, which may claim more than it wrote.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "fuzz_input.h"
#include "monitor/monitor.h"

namespace fuzzing {

class FuzzMonitor final : public tkstat::Monitor {
 public:
  explicit FuzzMonitor(Input& in) : in_(in) {}
  std::int32_t IoControl(const char16_t*, std::uint32_t, const void*, std::uint32_t, void* out,
                         std::uint32_t outCapacity, std::uint32_t* outCount) override {
    if (in_.Empty()) return 0;  // the printer is gone once the input is used up
    const std::uint8_t how = in_.Byte();
    // The reply goes straight into the caller's buffer, cut at its capacity.
    auto* to = static_cast<char*>(out);
    std::size_t n = 0;
    const auto put = [&](std::string_view bytes) {
      const std::size_t k = std::min<std::size_t>(bytes.size(), outCapacity - n);
      if (to != nullptr && k > 0) std::memcpy(to + n, bytes.data(), k);
      n += k;
    };
    if ((how & 0x3) == 0) {
      put(in_.Bytes(in_.Number(2)));  // raw bytes, any prefix
    } else {
      const std::string_view payload = in_.Bytes(in_.Number(2) % 4200);
      char prefix[16];
      const long declared = (how & 0x4) != 0 ? static_cast<long>(in_.Number(2)) - 16
                                             : static_cast<long>(payload.size());
      std::snprintf(prefix, sizeof prefix, "%08ld", declared);
      put(std::string_view(prefix, 8));
      put(payload);
    }
    if (outCount != nullptr) {
      *outCount = (how & 0x8) != 0 ? in_.Number(4) : static_cast<std::uint32_t>(n);
    }
    return (how & 0x10) != 0 ? 0 : static_cast<std::int32_t>(1 + (how >> 5));
  }

 private:
  Input& in_;
};

}  // namespace fuzzing
