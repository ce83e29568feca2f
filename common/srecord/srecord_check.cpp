#include "srecord/srecord_check.h"

#include <array>
#include <cstring>

namespace tk::srec {
namespace {

// What a byte is to a record: its value as a hex digit (0-15), or one of
// these classes.
constexpr std::uint8_t kOther = 0x10;    // printable, not a hex digit
constexpr std::uint8_t kControl = 0x20;  // a control byte: only LF may end a line

constexpr std::array<std::uint8_t, 256> MakeClasses() {
  std::array<std::uint8_t, 256> classes{};
  for (int c = 0; c < 256; ++c) {
    std::uint8_t v = kOther;
    if (c < 0x20 || c == 0x7F) v = kControl;
    if (c >= '0' && c <= '9') v = static_cast<std::uint8_t>(c - '0');
    if (c >= 'A' && c <= 'F') v = static_cast<std::uint8_t>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') v = static_cast<std::uint8_t>(c - 'a' + 10);
    classes[static_cast<std::size_t>(c)] = v;
  }
  return classes;
}
constexpr std::array<std::uint8_t, 256> kClasses = MakeClasses();

// The fault of a character that does not belong where it stands.
Fault Misplaced(std::uint8_t c, Fault printable) {
  return kClasses[c] == kControl ? Fault::kBadLineEnd : printable;
}

// Address bytes by record type; 0 for a type that does not exist.
constexpr std::array<std::uint8_t, 10> kAddressBytes = {2, 2, 3, 4, 0, 2, 3, 4, 3, 2};

struct Record {
  Fault fault = Fault::kNone;
  unsigned type = 0;
  std::uint32_t address = 0;
};

// The byte of two hex digits.
unsigned Byte(const std::uint8_t* p) {
  return static_cast<unsigned>(kClasses[p[0]] << 4 | kClasses[p[1]]);
}

// One line without its line end, not empty: its characters, count and
// checksum.
Record ReadRecord(const std::uint8_t* c, std::size_t length) {
  if (c[0] != 'S') return {Misplaced(c[0], Fault::kNotARecord)};
  if (length < 2) return {Fault::kBadType};
  const std::uint8_t type = kClasses[c[1]];
  if (type > 9) return {Misplaced(c[1], Fault::kBadType)};
  const unsigned addressBytes = kAddressBytes[type];
  if (addressBytes == 0) return {Fault::kBadType};

  // The pairs of digits: the count, then the bytes it counts. The classes
  // of all are gathered first; the character at fault is looked for only
  // when one is not a digit.
  const std::uint8_t* const digits = c + 2;
  const std::size_t n = length - 2;
  const std::size_t pairs = n / 2;
  unsigned sum = 0;
  unsigned classes = 0;
  for (std::size_t i = 0; i < 2 * pairs; i += 2) {
    const unsigned hi = kClasses[digits[i]];
    const unsigned lo = kClasses[digits[i + 1]];
    classes |= hi | lo;
    sum += hi << 4 | lo;
  }
  if ((classes & 0xF0) != 0) {
    for (std::size_t i = 0;; ++i) {
      if (kClasses[digits[i]] > 0xF) return {Misplaced(digits[i], Fault::kBadHex)};
    }
  }
  if (n % 2 != 0) return {Misplaced(digits[n - 1], Fault::kBadHex)};
  if (pairs == 0) return {Fault::kBadHex};
  const unsigned count = Byte(digits);
  if (count != pairs - 1) return {Fault::kCountMismatch};
  if (count < addressBytes + 1) return {Fault::kCountTooSmall};
  // The sum of every byte, the checksum included, is 0xFF in its low byte.
  if ((sum & 0xFF) != 0xFF) return {Fault::kBadChecksum};
  std::uint32_t address = 0;
  for (unsigned i = 1; i <= addressBytes; ++i) address = address << 8 | Byte(digits + 2 * i);
  return {Fault::kNone, type, address};
}

}  // namespace

Check CheckImage(std::span<const std::uint8_t> image) {
  const std::uint8_t* const bytes = image.data();
  const std::size_t size = image.size();
  if (size == 0) return {Fault::kNoTermination, 1};
  std::size_t line = 0;
  std::size_t dataRecords = 0;
  bool terminated = false;
  for (std::size_t at = 0; at < size;) {
    ++line;
    const auto* lf = static_cast<const std::uint8_t*>(std::memchr(bytes + at, '\n', size - at));
    std::size_t end = lf != nullptr ? static_cast<std::size_t>(lf - bytes) : size;
    const std::size_t next = lf != nullptr ? end + 1 : size;
    if (lf != nullptr && end > at && bytes[end - 1] == '\r') --end;
    const std::size_t length = end - at;
    const std::uint8_t* const text = bytes + at;
    at = next;
    if (length == 0) {
      if (!terminated) return {Fault::kBlankLine, line};
      continue;
    }
    if (terminated) return {Misplaced(text[0], Fault::kAfterTermination), line};
    const Record r = ReadRecord(text, length);
    if (r.fault != Fault::kNone) return {r.fault, line};
    switch (r.type) {
      case 1:
      case 2:
      case 3:
        ++dataRecords;
        break;
      case 5:
      case 6:
        if (r.address != dataRecords) return {Fault::kCountRecordMismatch, line};
        break;
      case 7:
      case 8:
      case 9:
        if (dataRecords == 0) return {Fault::kNoDataRecord, line};
        terminated = true;
        break;
      default:  // S0, the header
        break;
    }
  }
  if (!terminated) return {Fault::kNoTermination, line};
  return {};
}

const char* FaultText(Fault fault) {
  switch (fault) {
    case Fault::kNone:
      return "no fault";
    case Fault::kNotARecord:
      return "not an S-record";
    case Fault::kBadType:
      return "unknown record type";
    case Fault::kBadHex:
      return "not hex digits";
    case Fault::kCountMismatch:
      return "byte count does not match the line";
    case Fault::kCountTooSmall:
      return "byte count too small for the address";
    case Fault::kBadChecksum:
      return "wrong checksum";
    case Fault::kBadLineEnd:
      return "line does not end in LF or CR LF";
    case Fault::kBlankLine:
      return "blank line before the termination record";
    case Fault::kNoDataRecord:
      return "no data record";
    case Fault::kNoTermination:
      return "no termination record";
    case Fault::kAfterTermination:
      return "record after the termination record";
    case Fault::kCountRecordMismatch:
      return "count record does not match the data records";
  }
  return "unknown fault";
}

}  // namespace tk::srec
