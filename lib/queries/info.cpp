/*
 * Each query sends a header-only read frame from the shared command area through GetCommandEX,
 * which leaves the payload at the start of the shared result area and returns its length. Number
 * queries parse only those bytes after the command's prefix; text queries zero the area first and
 * read up to the first zero byte.
 */
#include "queries/info.h"

#include <cstring>
#include <optional>
#include <span>

namespace tkstat {
namespace {

constexpr std::int32_t kMediaCounterReserve = 50;
constexpr std::int32_t kLotLength = 20;

// -1: failed exchange; nullopt: no number read.
std::optional<std::int32_t> ReadQuery(Transport& t, std::int32_t port, frame::Cmd cmd,
                                      bool* failed) {
  // *failed is set on every path, so callers can tell a failed exchange from a reply with no
  // number.
  const std::int32_t n = ReadCommand(t, port, cmd);
  *failed = n < 0;
  if (*failed) return std::nullopt;
  return frame::ReadPrefixedNumber({t.ResultArea(), static_cast<std::size_t>(n)},
                                   frame::Catalogue(cmd).prefix);
}

}  // namespace

std::int32_t ReadCommand(Transport& t, std::int32_t port, frame::Cmd cmd) {
  std::uint8_t* area = t.CommandArea();
  // Read commands are catalogued as kBlank or kZero, so the 0 is never written into the field.
  frame::BuildHeader(frame::Catalogue(cmd), 0, area);
  return t.GetCommandEX(port, area, frame::kHeaderSize, t.ResultArea(), kAreaSize);
}

std::int32_t NumberQuery(Transport& t, std::int32_t port, frame::Cmd cmd) {
  bool failed = false;
  const auto number = ReadQuery(t, port, cmd, &failed);
  if (failed) return -1;
  // A reply that reads -1 also returns -1, just as a failed exchange does.
  return number.value_or(0);
}

std::int32_t GetMediaCounterR(Transport& t, std::int32_t port) {
  // A count of -1 is a count like any other here: only a failed exchange gives -1.
  bool failed = false;
  const std::int32_t n = ReadQuery(t, port, frame::Cmd::kMediaQty, &failed).value_or(0);
  if (failed) return -1;
  // 120 gives 70; 50 or less, -1 included, gives 0.
  return n > kMediaCounterReserve ? n - kMediaCounterReserve : 0;
}

std::int32_t GetMediaIdSetInfo(Transport& t, std::int32_t port) {
  bool failed = false;
  return ReadQuery(t, port, frame::Cmd::kMediaIdSet, &failed).value_or(-1);
}

std::int32_t GetMediaColorOffset(Transport& t, std::int32_t port) {
  const std::int32_t n = ReadCommand(t, port, frame::Cmd::kMediaColor);
  if (n < 6) return -1;
  const std::uint8_t* p = t.ResultArea();
  // Signed bytes folded in 32-bit two's-complement arithmetic, b2 first.
  std::uint32_t value = 0;
  for (int i = 2; i <= 5; ++i) {
    const auto b = static_cast<std::int32_t>(static_cast<std::int8_t>(p[i]));
    // Bytes 00 00 01 80 give 1 * 256 + (-128) = 128: a byte of 0x80 or more subtracts instead of
    // adding.
    value = value * 256u + static_cast<std::uint32_t>(b);
  }
  return static_cast<std::int32_t>(value);
}

std::int32_t TextQuery(Transport& t, std::int32_t port, frame::Cmd cmd, TextRule rule, char* text) {
  // Zeroing first makes the text end where this reply ends, never in an earlier, longer reply.
  std::memset(t.ResultArea(), 0, kAreaSize);
  if (ReadCommand(t, port, cmd) < 0) return -1;
  // The area holds at most 4088 payload bytes behind zeros, so a zero byte
  // always ends the text within it.
  const auto* area = reinterpret_cast<const char*>(t.ResultArea());
  const auto length = static_cast<std::int32_t>(strnlen(area, kAreaSize));
  const std::int32_t from = rule == TextRule::kFromThird ? 2 : 0;
  if (text != nullptr) {
    // The copy includes the terminating zero: for "AB12\r" (length 5), kFromThird copies "12\r"
    // and its zero and returns 4.
    const std::int32_t copied = length >= from ? length - from + 1 : 0;
    if (copied > 0)
      std::memcpy(text, area + from, static_cast<std::size_t>(copied));
    else
      text[0] = '\0';
  }
  switch (rule) {
    case TextRule::kWhole:
      return length;
    case TextRule::kFixedTwenty:
      return kLotLength;
    case TextRule::kLessOne:
    case TextRule::kFromThird:
      break;
  }
  // An empty text returns -1 here, the same value as a failed exchange.
  return length - 1;
}

}  // namespace tkstat
