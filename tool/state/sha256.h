// The digest seam: SHA-256 as the platform computes it, for checking that
// each data file is the release's.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace updtool {

// SHA-256 of `bytes` as 64 lower-case hex digits, computed by the platform
// (CNG on Windows, OpenSSL's libcrypto natively); empty when the platform could not.
std::string Sha256Hex(std::span<const std::uint8_t> bytes);

}  // namespace updtool
