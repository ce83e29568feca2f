// SHA-256 by CNG (bcrypt.dll), with the calls Windows 7 already has: the
// one-call BCryptHash came only with Windows 10.
#include <windows.h>
// windows.h first: bcrypt.h takes its types from it.
#include <bcrypt.h>

#include <algorithm>
#include <array>
#include <vector>

#include "state/sha256.h"

namespace updtool {
namespace {

// BCryptHashData takes a ULONG length, so inputs go in pieces; small ones,
// so that the firmware image (and the tests' megabyte) always take several.
constexpr std::size_t kPiece = std::size_t{1} << 18;
constexpr ULONG kDigestSize = 32;

class AlgorithmProvider {
 public:
  AlgorithmProvider() {
    if (!BCRYPT_SUCCESS(
            BCryptOpenAlgorithmProvider(&handle_, BCRYPT_SHA256_ALGORITHM, nullptr, 0))) {
      handle_ = nullptr;
    }
  }
  ~AlgorithmProvider() {
    if (handle_ != nullptr) BCryptCloseAlgorithmProvider(handle_, 0);
  }
  AlgorithmProvider(const AlgorithmProvider&) = delete;
  AlgorithmProvider& operator=(const AlgorithmProvider&) = delete;
  BCRYPT_ALG_HANDLE get() const { return handle_; }

 private:
  BCRYPT_ALG_HANDLE handle_ = nullptr;
};

class Hash {
 public:
  // The hash keeps its state in `object`, which must outlive it.
  Hash(BCRYPT_ALG_HANDLE algorithm, std::vector<UCHAR>& object) {
    if (!BCRYPT_SUCCESS(BCryptCreateHash(algorithm, &handle_, object.data(),
                                         static_cast<ULONG>(object.size()), nullptr, 0, 0))) {
      handle_ = nullptr;
    }
  }
  ~Hash() {
    if (handle_ != nullptr) BCryptDestroyHash(handle_);
  }
  Hash(const Hash&) = delete;
  Hash& operator=(const Hash&) = delete;
  BCRYPT_HASH_HANDLE get() const { return handle_; }

 private:
  BCRYPT_HASH_HANDLE handle_ = nullptr;
};

}  // namespace

std::string Sha256Hex(std::span<const std::uint8_t> bytes) {
  const AlgorithmProvider algorithm;
  if (algorithm.get() == nullptr) return {};
  DWORD objectLength = 0;
  ULONG written = 0;
  if (!BCRYPT_SUCCESS(BCryptGetProperty(algorithm.get(), BCRYPT_OBJECT_LENGTH,
                                        reinterpret_cast<PUCHAR>(&objectLength),
                                        sizeof objectLength, &written, 0)) ||
      written != sizeof objectLength) {
    return {};
  }
  std::vector<UCHAR> object(objectLength);
  const Hash hash(algorithm.get(), object);
  if (hash.get() == nullptr) return {};
  // BCryptHashData does not write to its input, whatever its PUCHAR says.
  auto* data = const_cast<PUCHAR>(reinterpret_cast<const UCHAR*>(bytes.data()));
  for (std::size_t done = 0; done < bytes.size();) {
    const std::size_t piece = std::min(bytes.size() - done, kPiece);
    if (!BCRYPT_SUCCESS(BCryptHashData(hash.get(), data + done, static_cast<ULONG>(piece), 0))) {
      return {};
    }
    done += piece;
  }
  std::array<UCHAR, kDigestSize> digest{};
  if (!BCRYPT_SUCCESS(BCryptFinishHash(hash.get(), digest.data(), kDigestSize, 0))) return {};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * kDigestSize);
  for (const UCHAR b : digest) {
    hex += kHex[b >> 4];
    hex += kHex[b & 0x0F];
  }
  return hex;
}

}  // namespace updtool
