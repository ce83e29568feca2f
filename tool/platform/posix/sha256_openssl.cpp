// SHA-256 by OpenSSL's libcrypto, through its EVP interface.
#include <openssl/evp.h>

#include <array>
#include <memory>

#include "state/sha256.h"

namespace updtool {

// Hashes in one EVP init, update and final pass and returns 64 lowercase hex digits. An empty
// string means a step failed or the digest was not 32 bytes, so callers can tell a failure from
// any real hash.
std::string Sha256Hex(std::span<const std::uint8_t> bytes) {
  const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(),
                                                                    &EVP_MD_CTX_free);
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1 ||
      EVP_DigestUpdate(ctx.get(), bytes.data(), bytes.size()) != 1 ||
      EVP_DigestFinal_ex(ctx.get(), digest.data(), &length) != 1 || length != 32) {
    return {};
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * length);
  for (unsigned int i = 0; i < length; ++i) {
    // High nibble first, so byte 0xA5 becomes 'a' then '5'.
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 0x0F];
  }
  return hex;
}

}  // namespace updtool
