/*
 * Reads the version from an image's S0 header record and builds single S-records. Both use one
 * checksum: the one's complement of the low byte of the sum of the count, address and data bytes.
 */
#include "sim/srecord.h"

#include <cstdio>

namespace sim {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> ImageVersion(const std::string& image) {
  const std::size_t at = image.find("S0");
  // Only the first "S0" is tried; it must begin the image or a line, or there is no version.
  if (at == std::string::npos || (at != 0 && image[at - 1] != '\n')) return std::nullopt;
  const auto byteAt = [&](std::size_t i) -> int {
    const std::size_t p = at + 2 + 2 * i;
    if (p + 1 >= image.size()) return -1;
    const int hi = HexValue(image[p]);
    const int lo = HexValue(image[p + 1]);
    return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
  };
  const int count = byteAt(0);
  if (count < 3) return std::nullopt;  // address (2) and checksum (1) at least
  unsigned sum = static_cast<unsigned>(count);
  std::string data;
  // Byte 0 is the count, bytes 1–2 the address, 3 up to count-1 the data, and byte count the
  // checksum; for "HR70  1.30" the count is 13 and the data is bytes 3–12.
  for (int i = 1; i <= count; ++i) {
    const int b = byteAt(static_cast<std::size_t>(i));
    if (b < 0) return std::nullopt;
    if (i < count) sum += static_cast<unsigned>(b);
    if (i >= 3 && i < count) data += static_cast<char>(b);
    if (i == count && static_cast<unsigned>(b) != (~sum & 0xFFu)) return std::nullopt;
  }
  return data.substr(0, data.find('\0'));
}

std::string SRecord(char type, std::uint32_t address, int addressBytes, const std::string& data) {
  std::string bytes;
  // The most significant address byte comes first: 0x00100000 in 4 bytes gives 00 10 00 00.
  for (int i = addressBytes - 1; i >= 0; --i) {
    bytes += static_cast<char>((address >> (8 * i)) & 0xFF);
  }
  bytes += data;
  // The count covers the address, the data and the checksum byte; an S7 record with a 4-byte
  // address and no data has a count of 5.
  const auto count = static_cast<unsigned>(bytes.size() + 1);
  unsigned sum = count;
  std::string line = "S";
  line += type;
  char hex[4];
  std::snprintf(hex, sizeof hex, "%02X", count);
  line += hex;
  for (unsigned char b : bytes) {
    sum += b;
    std::snprintf(hex, sizeof hex, "%02X", b);
    line += hex;
  }
  std::snprintf(hex, sizeof hex, "%02X", ~sum & 0xFFu);
  line += hex;
  return line + "\r\n";
}

}  // namespace sim
