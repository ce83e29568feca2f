/*
 * Builds and reads the frames of the printer's command language. Each Cmd value indexes a fixed
 * catalogue of group, name, length-field kind and reply prefix, and BuildHeader lays one out as a
 * 32-byte header whose last eight bytes WriteField fills for kValue commands. On replies,
 * ReadLengthPrefix reads the declared payload length, and ReadNumber and ReadPrefixedNumber parse
 * number payloads without reading past the span they get.
 */
#include "frame/frame.h"

#include <array>
#include <cstring>
#include <limits>

#include "protocol/commands.h"

namespace tkstat::frame {
namespace {

using enum LengthField;

// Takes the group, name and reply prefix from the protocol's command name and adds the
// length-field kind, which that name does not carry.
constexpr Command Of(const tkproto::CommandName& c, LengthField length) {
  return {c.group, c.name, length, c.prefix};
}

// The catalogue, in the order of Cmd.
namespace P = tkproto;
// Catalogue indexes this array by Cmd's numeric value, so each entry must sit at its enumerator's
// position; moving one side alone sends the wrong command.
constexpr std::array<Command, static_cast<std::size_t>(Cmd::kCount)> kCatalogue{{
    Of(P::kStatus, kBlank),
    Of(P::kFirmwareVersion, kBlank),
    Of(P::kSensor, kBlank),
    Of(P::kMedia, kBlank),
    Of(P::kPqty, kBlank),
    Of(P::kResolutionH, kBlank),
    Of(P::kResolutionV, kBlank),
    Of(P::kFreeBuffer, kBlank),
    Of(P::kMediaLot, kBlank),
    Of(P::kMediaColor, kBlank),
    Of(P::kMediaQty, kBlank),
    Of(P::kSerialNumber, kBlank),
    Of(P::kCounterLife, kBlank),
    Of(P::kCounterA, kBlank),
    Of(P::kCounterB, kBlank),
    Of(P::kCounterMatte, kBlank),
    Of(P::kCounterM, kBlank),
    Of(P::kCounterP, kBlank),
    Of(P::kColorChecksum, kZero),
    Of(P::kMediaIdSet, kZero),
    Of(P::kColorVersionRead, kZero),
    Of(P::kCounterClear, kValue),
    Of(P::kCounterPSet, kValue),
    Of(P::kCutter, kValue),
    Of(P::kRetention, kValue),
    Of(P::kFlashRewrite, kBlank),
    Of(P::kFlashProgram, kValue),
    Of(P::kColorDataWrite, kValue),
    Of(P::kColorVersionWrite, kValue),
    Of(P::kColorDataClear, kZero),
}};

// Space plus tab, line feed, vertical tab, form feed and carriage return, whatever the current
// locale.
bool IsSpace(std::uint8_t c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}
bool IsDigit(std::uint8_t c) {
  return c >= '0' && c <= '9';
}

}  // namespace

// at() throws std::out_of_range for Cmd::kCount or any larger value.
const Command& Catalogue(Cmd c) {
  return kCatalogue.at(static_cast<std::size_t>(c));
}

void WriteField(std::int32_t v, std::uint8_t out[kFieldSize]) {
  std::int32_t divisor = 10'000'000;
  // The divisor drops tenfold per digit: for v = 1234, digits 0..3 are 0 and digit 4 is 1234 /
  // 1000 % 10 = 1, so the field is "00001234".
  for (std::size_t i = 0; i < kFieldSize; ++i, divisor /= 10) {
    std::int32_t digit = v / divisor;
    if (i != 0) digit %= 10;
    out[i] = static_cast<std::uint8_t>(0x30 + digit);
  }
}

void BuildHeader(std::string_view group, std::string_view name, LengthField length,
                 std::int32_t payloadLength, std::uint8_t out[kHeaderSize]) {
  namespace header = tkproto::header;
  out[0] = header::kIntroducer;
  out[1] = header::kMark;
  header::PutPadded(group, header::kGroupSize, out + header::kGroupAt);
  header::PutPadded(name, header::kNameSize, out + header::kNameAt);
  std::uint8_t* field = out + header::kLengthAt;
  // payloadLength is read only for kValue.
  switch (length) {
    case kBlank:
      std::memcpy(field, header::kBlankLength.data(), header::kLengthSize);
      break;
    case kZero:
      std::memset(field, '0', kFieldSize);
      break;
    case kValue:
      WriteField(payloadLength, field);
      break;
  }
}

void BuildHeader(const Command& cmd, std::int32_t payloadLength, std::uint8_t out[kHeaderSize]) {
  BuildHeader(cmd.group, cmd.name, cmd.length, payloadLength, out);
}

std::optional<std::int32_t> ReadNumber(std::span<const std::uint8_t> text) {
  std::size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i >= text.size() || !IsDigit(text[i])) return std::nullopt;
  // Accumulate the magnitude, saturating like strtol on a 32-bit long.
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t magnitude = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > kLimit) magnitude = kLimit;
  }
  // "-99999999999" gives INT32_MIN; "99999999999" gives INT32_MAX.
  if (negative) return static_cast<std::int32_t>(-magnitude);
  return static_cast<std::int32_t>(magnitude >= kLimit ? kLimit - 1 : magnitude);
}

std::optional<std::int32_t> ReadPrefixedNumber(std::span<const std::uint8_t> text,
                                               std::string_view prefix) {
  // The prefix is compared byte for byte and white space is skipped only after it, so "FU 3" reads
  // 3 but " FU3" reads nothing.
  if (text.size() < prefix.size() || std::memcmp(text.data(), prefix.data(), prefix.size()) != 0) {
    return std::nullopt;
  }
  return ReadNumber(text.subspan(prefix.size()));
}

std::int32_t ReadLengthPrefix(std::span<const std::uint8_t> reply) {
  // "00000012..." declares 12; a three-byte reply "12\r" still reads 12, and a reply without a
  // leading digit declares 0.
  return ReadNumber(reply.first(reply.size() < kFieldSize ? reply.size() : kFieldSize)).value_or(0);
}

}  // namespace tkstat::frame
