// A read reply as the printer sends it: the payload's length in eight
// decimal digits, then the payload. Written here independently of the
// library's own field writer, so tests do not take the code under test as
// their reference.
#pragma once

#include <cstdio>
#include <string>

namespace tkstat::testing {

inline std::string FramedReply(const std::string& payload) {
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "%08zu", payload.size());
  return std::string(prefix, 8) + payload;
}

}  // namespace tkstat::testing
