/*
 * Tests the frame helpers: the eight-digit decimal field, the fixed-size header that each
 * catalogue command builds, and the three readers that parse numbers out of replies. Small helpers
 * turn string literals into byte spans and fixed buffers back into strings, so each expectation
 * compares plain text.
 */
#include "frame/frame.h"

#include <gtest/gtest.h>

#include <string>

namespace tkstat::frame {
namespace {

// A view over the string's bytes, with no copy, so the string must outlive it.
std::span<const std::uint8_t> Bytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// WriteField fills exactly kFieldSize bytes with no terminator, so the length is given when
// building the string.
std::string Field(std::int32_t v) {
  std::uint8_t out[kFieldSize];
  WriteField(v, out);
  return {reinterpret_cast<char*>(out), kFieldSize};
}

// Eight digits hold 0 to 99,999,999; -1 and 100,000,000 fall outside, and FitsField rejects them.
TEST(EightDigitField, WritesZeroFilledDecimal) {
  EXPECT_EQ(Field(0), "00000000");
  EXPECT_EQ(Field(8), "00000008");
  EXPECT_EQ(Field(4096), "00004096");
  EXPECT_EQ(Field(99'999'999), "99999999");
  EXPECT_TRUE(FitsField(0));
  EXPECT_TRUE(FitsField(99'999'999));
  EXPECT_FALSE(FitsField(-1));
  EXPECT_FALSE(FitsField(100'000'000));
}

// The length defaults to 0 for commands that carry no length.
std::string Header(Cmd c, std::int32_t length = 0) {
  std::uint8_t out[kHeaderSize];
  BuildHeader(Catalogue(c), length, out);
  return {reinterpret_cast<char*>(out), kHeaderSize};
}

// Every header of the catalogue, byte for byte ("\x1b" is the introducer).
TEST(Catalogue, HeadersAreExact) {
  struct Case {
    Cmd cmd;
    std::int32_t length;
    const char* bytes;
  };
  // Headers ending in eight digits carry a length field even when it is zero (kColorChecksum ends
  // in 00000000); those ending in spaces carry none (kStatus).
  const Case cases[] = {
      {Cmd::kStatus, 0, "\x1bPSTATUS                        "},
      {Cmd::kFirmwareVersion, 0, "\x1bPINFO  FVER                    "},
      {Cmd::kSensor, 0, "\x1bPINFO  SENSOR                  "},
      {Cmd::kMedia, 0, "\x1bPINFO  MEDIA                   "},
      {Cmd::kPqty, 0, "\x1bPINFO  PQTY                    "},
      {Cmd::kResolutionH, 0, "\x1bPINFO  RESOLUTION_H            "},
      {Cmd::kResolutionV, 0, "\x1bPINFO  RESOLUTION_V            "},
      {Cmd::kFreeBuffer, 0, "\x1bPINFO  FREE_PBUFFER            "},
      {Cmd::kMediaLot, 0, "\x1bPINFO  MLOT                    "},
      {Cmd::kMediaColor, 0, "\x1bPINFO  MCOLOR                  "},
      {Cmd::kMediaQty, 0, "\x1bPINFO  MQTY                    "},
      {Cmd::kSerialNumber, 0, "\x1bPINFO  SERIAL_NUMBER           "},
      {Cmd::kCounterLife, 0, "\x1bPMNT_RDCOUNTER_LIFE            "},
      {Cmd::kCounterA, 0, "\x1bPMNT_RDCOUNTER_A               "},
      {Cmd::kCounterB, 0, "\x1bPMNT_RDCOUNTER_B               "},
      {Cmd::kCounterMatte, 0, "\x1bPMNT_RDCOUNTER_MATTE           "},
      {Cmd::kCounterM, 0, "\x1bPMNT_RDCOUNTER_M               "},
      {Cmd::kCounterP, 0, "\x1bPMNT_RDCOUNTER_P               "},
      {Cmd::kColorChecksum, 0, "\x1bPMNT_RDCTRLD_CHKSUM    00000000"},
      {Cmd::kMediaIdSet, 0, "\x1bPMNT_RDMEDIA_ID_SET    00000000"},
      {Cmd::kColorVersionRead, 0, "\x1bPTBL_RDVersion         00000000"},
      {Cmd::kCounterClear, 4, "\x1bPMNT_WTCOUNTER_CLEAR   00000004"},
      {Cmd::kCounterPSet, 8, "\x1bPMNT_WTCOUNTERP_SET    00000008"},
      {Cmd::kCutter, 8, "\x1bPCNTRL CUTTER          00000008"},
      {Cmd::kRetention, 8, "\x1bPCNTRL RETENTION       00000008"},
      {Cmd::kFlashRewrite, 0, "\x1bPFW_UPDFLASH_REWRITE           "},
      {Cmd::kFlashProgram, 4096, "\x1bPFW_UPDFLASH_PROGRAM   00004096"},
      {Cmd::kColorDataWrite, 123, "\x1bPTBL_WTCTRLD_UPDATE_MT 00000123"},
      {Cmd::kColorVersionWrite, 16, "\x1bPTBL_WTVersion         00000016"},
      {Cmd::kColorDataClear, 0, "\x1bPTBL_CL                00000000"},
  };
  // Ties the table to the enum: adding a Cmd without a case here fails to compile.
  static_assert(std::size(cases) == static_cast<std::size_t>(Cmd::kCount));
  for (const auto& c : cases) {
    // Skips the introducer and 'P' so the trace shows the readable command name.
    SCOPED_TRACE(c.bytes + 2);
    // Checks the table itself, so a mistyped case fails here rather than as a confusing mismatch.
    ASSERT_EQ(std::string(c.bytes).size(), kHeaderSize);
    EXPECT_EQ(Header(c.cmd, c.length), c.bytes);
  }
}

// Leading whitespace is skipped, one sign is allowed, reading stops at the first non-digit or NUL,
// values are clamped to the int32 range, and no digit at all gives nullopt ("- 5" has none right
// after its sign).
TEST(ReadNumber, FollowsLongFormat) {
  struct Case {
    std::string_view text;
    std::optional<std::int32_t> value;
  };
  const Case cases[] = {
      {"0", 0},
      {"123\r", 123},
      {"  42", 42},
      {"\t\n 7x", 7},
      {"-1", -1},
      {"+5", 5},
      {"0000123\r", 123},
      {"", std::nullopt},
      {"abc", std::nullopt},
      {"-", std::nullopt},
      {"- 5", std::nullopt},
      {"\r", std::nullopt},
      {"99999999999", 2147483647},
      {"-99999999999", -2147483647 - 1},
      {std::string_view("12\0"
                        "34",
                        5),
       12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(ReadNumber(Bytes(c.text)), c.value);
  }
}

// The prefix is compared case-sensitively and must be followed by a number: "CA\r" has no digits,
// and "C" is shorter than the prefix.
TEST(ReadPrefixedNumber, PrefixMustMatchExactly) {
  EXPECT_EQ(ReadPrefixedNumber(Bytes("CL0000123\r"), "CL"), 123);
  EXPECT_EQ(ReadPrefixedNumber(Bytes("CA\r"), "CA"), std::nullopt);
  EXPECT_EQ(ReadPrefixedNumber(Bytes("cl12"), "CL"), std::nullopt);
  EXPECT_EQ(ReadPrefixedNumber(Bytes("C"), "CL"), std::nullopt);
  EXPECT_EQ(ReadPrefixedNumber(Bytes("PQTY -3"), "PQTY"), -3);
}

// Only the first eight bytes are read, by the same number rules: "0000001A" stops at A and gives
// 1, while "000000123" gives 12 because its ninth byte is payload; blank or empty input gives 0,
// not nullopt.
TEST(ReadLengthPrefix, ReadsAtMostEightCharacters) {
  EXPECT_EQ(ReadLengthPrefix(Bytes("00000012abcdefghijkl")), 12);
  EXPECT_EQ(ReadLengthPrefix(Bytes("      12")), 12);
  EXPECT_EQ(ReadLengthPrefix(Bytes("0000001A")), 1);
  EXPECT_EQ(ReadLengthPrefix(Bytes("        ")), 0);
  EXPECT_EQ(ReadLengthPrefix(Bytes("000000123")), 12);  // the ninth byte is payload
  EXPECT_EQ(ReadLengthPrefix(Bytes("-0000005")), -5);
  EXPECT_EQ(ReadLengthPrefix(Bytes("0012")), 12);  // a short reply
  EXPECT_EQ(ReadLengthPrefix(Bytes("")), 0);
}

}  // namespace
}  // namespace tkstat::frame
