// Command frames of the printer's command language: the 32-byte header, the
// eight-digit decimal field, the catalogue of commands the library sends,
// and the readers for the reply's length prefix and number payloads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "protocol/commands.h"

namespace tkstat::frame {

// The header's layout is the printer's (protocol/commands.h), under the
// library's names.
inline constexpr std::size_t kHeaderSize = tkproto::header::kSize;
inline constexpr std::size_t kGroupSize = tkproto::header::kGroupSize;
inline constexpr std::size_t kNameSize = tkproto::header::kNameSize;
inline constexpr std::size_t kFieldSize = tkproto::header::kLengthSize;
inline constexpr std::size_t kGroupPieceSize = tkproto::header::kNameAt;  // introducer, mark, group
inline constexpr std::size_t kNoLengthSize = tkproto::header::kLengthAt;  // header less length
inline constexpr std::int32_t kFieldMax = tkproto::header::kLengthMax;

// Writes v as eight ASCII digits, most significant first. Digit i is
// 0x30 + (v / 10^(7-i)) % 10, the first digit not reduced, so values
// 0..99,999,999 give their zero-filled decimal form. Callers that must not
// send a malformed field check FitsField() first.
void WriteField(std::int32_t v, std::uint8_t out[kFieldSize]);
constexpr bool FitsField(std::int64_t v) {
  return v >= 0 && v <= kFieldMax;
}

// How a header's length field is filled.
enum class LengthField : std::uint8_t {
  kBlank,  // eight spaces: no payload follows
  kZero,   // "00000000"
  kValue,  // the payload length as an eight-digit field
};

struct Command {
  std::string_view group;  // up to six characters, padded with spaces
  std::string_view name;   // up to sixteen characters, padded likewise
  LengthField length;
  std::string_view prefix;  // letters before the number of a number reply
};

// Every command the library sends. Read commands first, then writes.
enum class Cmd : std::uint8_t {
  kStatus,
  kFirmwareVersion,
  kSensor,
  kMedia,
  kPqty,
  kResolutionH,
  kResolutionV,
  kFreeBuffer,
  kMediaLot,
  kMediaColor,
  kMediaQty,
  kSerialNumber,
  kCounterLife,
  kCounterA,
  kCounterB,
  kCounterMatte,
  kCounterM,
  kCounterP,
  kColorChecksum,
  kMediaIdSet,
  kColorVersionRead,
  kCounterClear,
  kCounterPSet,
  kCutter,
  kRetention,
  kFlashRewrite,
  kFlashProgram,
  kColorDataWrite,
  kColorVersionWrite,
  kColorDataClear,
  kCount
};

const Command& Catalogue(Cmd c);

// Writes the 32-byte header of `cmd` into out. For LengthField::kValue the
// field holds payloadLength, which must fit the field.
void BuildHeader(const Command& cmd, std::int32_t payloadLength, std::uint8_t out[kHeaderSize]);

// Same, for frames the caller assembles itself (the group and name of a
// command the library has no entry for).
void BuildHeader(std::string_view group, std::string_view name, LengthField length,
                 std::int32_t payloadLength, std::uint8_t out[kHeaderSize]);

// Reads a decimal number the way "%ld" does: leading white space, one
// optional sign, then digits up to the first other byte or the end of text.
// Returns nothing when no digit is found. Values beyond 32 bits saturate.
std::optional<std::int32_t> ReadNumber(std::span<const std::uint8_t> text);

// Reads "<prefix>%ld": the prefix letters exactly (case counts), then a number.
std::optional<std::int32_t> ReadPrefixedNumber(std::span<const std::uint8_t> text,
                                               std::string_view prefix);

// The payload length declared by a reply's first eight bytes (or by fewer,
// when fewer arrived). No digit reads as 0; the value may be negative.
std::int32_t ReadLengthPrefix(std::span<const std::uint8_t> reply);

}  // namespace tkstat::frame
