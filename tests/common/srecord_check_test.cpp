// The S-record image check: a damaged image names its first fault and the
// line it is on; a sound image, in any of the forms an image file takes,
// passes; and so does the sample image the build writes.
#include "srecord/srecord_check.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace tk::srec {
namespace {

// One record, its count and checksum worked out: type, address of
// `addressBytes` bytes, data; ending in `end`.
std::string Rec(char type, std::uint32_t address, int addressBytes, const std::string& data,
                const char* end = "\r\n") {
  // Rec builds the bytes first and hex-encodes them last; for example, Rec('1', 0, 2, "") gives
  // bytes 00 00, then count 03 in front, sum 3, checksum FC, so the line is "S1030000FC".
  std::string bytes;
  // The address is written most significant byte first, and the char cast keeps only the byte
  // shifted down; 0x1000 over three bytes gives 00 10 00.
  for (int i = addressBytes - 1; i >= 0; --i) bytes += static_cast<char>(address >> (8 * i));
  bytes += data;
  // The count covers the address, the data and the checksum still to come, hence size plus one. It
  // is inserted only now so that it does not count itself.
  bytes.insert(bytes.begin(), static_cast<char>(bytes.size() + 1));
  unsigned sum = 0;
  for (unsigned char b : bytes) sum += b;
  // The checksum is the ones' complement of the low byte of the sum of count, address and data;
  // the char cast drops the higher bits of ~sum.
  bytes += static_cast<char>(~sum);
  std::string line = std::string("S") + type;
  // Two upper-case digits plus snprintf's terminating zero.
  char hex[3];
  for (unsigned char b : bytes) {
    std::snprintf(hex, sizeof hex, "%02X", b);
    line += hex;
  }
  return line + end;
}

// The string's bytes go in whole, embedded zero bytes included, because the length comes from
// size() and not from a terminator.
Check Of(const std::string& image) {
  return CheckImage({reinterpret_cast<const std::uint8_t*>(image.data()), image.size()});
}

// Fault and line are joined into one string so that a failed expectation prints both in readable
// form.
std::string Describe(const Check& c) {
  return std::string(FaultText(c.fault)) + " at line " + std::to_string(c.line);
}

// Every record made here ends in CR LF. So size() - 2 drops the line end, size() - 1 leaves a lone
// CR, and size() - 3 is the checksum's last digit.
const std::string kHeader = Rec('0', 0, 2, "HR70  1.30");
const std::string kData = Rec('3', 0x100000, 4, "data");
const std::string kEnd = Rec('7', 0x100000, 4, "");

// A line of hand-made digits, for what Rec cannot make.
std::string Line(const std::string& text) {
  // For records Rec would always make consistent: wrong counts, missing digits, or a type letter
  // Rec would still encode.
  return text + "\r\n";
}

TEST(SRecordCheck, DamagedImagesNameTheirFirstFaultAndItsLine) {
  std::string badChecksum = kData;
  char& digit = badChecksum[badChecksum.size() - 3];  // the checksum's last digit
  // Swapping between '0' and '1' always changes the digit and keeps it hex, so only the checksum
  // is wrong.
  digit = digit == '0' ? '1' : '0';
  std::string badCount = kData;
  // Characters 2 and 3 are the count after "S3". kData counts 4 address bytes, 4 data bytes and
  // the checksum, 09, so 0A claims one byte that is not there.
  badCount.replace(2, 2, "0A");  // one byte more counted than follows
  std::string nonHex = kData;
  // Index 10 falls among the eight address digits, which run from index 4 to 11.
  nonHex[10] = 'G';
  struct Case {
    const char* what;
    std::string image;
    Fault fault;
    std::size_t line;
  };
  const Case cases[] = {
      {"no S", kHeader + "X" + kData.substr(1) + kEnd, Fault::kNotARecord, 2},
      {"a lower-case s", kHeader + "s" + kData.substr(1) + kEnd, Fault::kNotARecord, 2},
      {"S4", kHeader + kData + Rec('4', 0, 2, "x") + kEnd, Fault::kBadType, 3},
      {"a letter for the type", kHeader + Line("SA0300FC") + kEnd, Fault::kBadType, 2},
      {"no type", kData + Line("S") + kEnd, Fault::kBadType, 2},
      {"a non-hex digit", kHeader + nonHex + kEnd, Fault::kBadHex, 2},
      {"an odd number of digits", kData + Line(kEnd.substr(0, kEnd.size() - 3)), Fault::kBadHex, 2},
      {"no digits after the type", kData + Line("S1") + kEnd, Fault::kBadHex, 2},
      {"a space at the end", kData + kEnd.substr(0, kEnd.size() - 2) + " \r\n", Fault::kBadHex, 2},
      {"count beyond the line", kHeader + badCount + kEnd, Fault::kCountMismatch, 2},
      {"count short of the line", kData + Line("S1030000FC00") + kEnd, Fault::kCountMismatch, 2},
      {"count without room for the address", kData + Line("S10200FD") + kEnd, Fault::kCountTooSmall,
       2},
      {"S3 address of three bytes", kData + Rec('3', 0x1000, 3, "") + kEnd, Fault::kCountTooSmall,
       2},
      {"wrong checksum", kHeader + badChecksum + kEnd, Fault::kBadChecksum, 2},
      {"a lone CR between records", kHeader + kData.substr(0, kData.size() - 1) + kEnd,
       Fault::kBadLineEnd, 2},
      {"a CR at the very end", kData + kEnd.substr(0, kEnd.size() - 1), Fault::kBadLineEnd, 2},
      {"CR CR LF", kData + kEnd.substr(0, kEnd.size() - 1) + "\r\n", Fault::kBadLineEnd, 2},
      {"a zero byte ending a line", kHeader + kData + kEnd.substr(0, kEnd.size() - 2) + '\0',
       Fault::kBadLineEnd, 3},
      {"a tab inside a record", kData.substr(0, 6) + "\t" + kData.substr(6) + kEnd,
       Fault::kBadLineEnd, 1},
      {"zero bytes after the termination", kData + kEnd + std::string(3, '\0'), Fault::kBadLineEnd,
       3},
      {"a blank line first", "\n" + kData + kEnd, Fault::kBlankLine, 1},
      {"a blank CR LF line between records", kHeader + "\r\n" + kData + kEnd, Fault::kBlankLine, 2},
      {"header and termination only", kHeader + kEnd, Fault::kNoDataRecord, 2},
      {"a count record only", Rec('5', 0, 2, "") + kEnd, Fault::kNoDataRecord, 2},
      {"no termination", kHeader + kData + kData, Fault::kNoTermination, 3},
      {"no termination, no final line end", kHeader + kData.substr(0, kData.size() - 2),
       Fault::kNoTermination, 2},
      {"no bytes at all", "", Fault::kNoTermination, 1},
      {"a data record after the termination", kData + kEnd + kData, Fault::kAfterTermination, 3},
      {"a second termination", kData + kEnd + "\r\n" + Rec('9', 0, 2, ""), Fault::kAfterTermination,
       4},
      {"text after the termination", kData + kEnd + "end\n", Fault::kAfterTermination, 3},
      {"S5 counting one too many", kData + kData + Rec('5', 3, 2, "") + kEnd,
       Fault::kCountRecordMismatch, 3},
      {"S6 counting none", kData + Rec('6', 0, 3, "") + kEnd, Fault::kCountRecordMismatch, 2},
      {"S5 counting beyond the records before it", kData + Rec('5', 2, 2, "") + kData + kEnd,
       Fault::kCountRecordMismatch, 2},
      // The first fault in file order wins over those after it.
      {"a checksum before a blank line", kHeader + badChecksum + "\r\n" + kData,
       Fault::kBadChecksum, 2},
      {"a bad type before a bad count record", Line("S4030000FC") + Rec('5', 9, 2, "") + kEnd,
       Fault::kBadType, 1},
  };
  // SCOPED_TRACE puts the case's description on any failure inside this iteration.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Check got = Of(c.image);
    EXPECT_FALSE(got.Ok());
    // The expected Check is brace-built as fault then line, and both sides go through Describe so
    // a mismatch reads plainly.
    EXPECT_EQ(Describe(got), Describe({c.fault, c.line}));
  }
}

TEST(SRecordCheck, SoundImagesPass) {
  // Only A to F are changed, so every record's leading 'S' stays upper-case while its hex digits
  // turn lower-case.
  auto lower = kHeader + kData + kEnd;
  for (char& ch : lower) {
    if (ch >= 'A' && ch <= 'F') ch = static_cast<char>(ch - 'A' + 'a');
  }
  struct Case {
    const char* what;
    std::string image;
  };
  const Case cases[] = {
      {"CR LF", kHeader + kData + kEnd},
      {"LF", Rec('0', 0, 2, "v", "\n") + Rec('3', 7, 4, "x", "\n") + Rec('7', 0, 4, "", "\n")},
      {"LF and CR LF mixed", Rec('1', 0, 2, "x", "\n") + kEnd},
      {"no final line end", kHeader + kData + kEnd.substr(0, kEnd.size() - 2)},
      {"lower-case hex", lower},
      {"no header", kData + kEnd},
      {"S1, S2 and S3 records", Rec('1', 0xFFFF, 2, "a") + Rec('2', 0xFFFFFF, 3, "bc") +
                                    Rec('3', 0xFFFFFFFF, 4, "def") + Rec('8', 0x123456, 3, "")},
      {"S5 counting the data records before it",
       kHeader + kData + kData + Rec('5', 2, 2, "") + kData + Rec('9', 0, 2, "")},
      {"S6 counting them in 24 bits", kData + Rec('6', 1, 3, "") + kEnd},
      {"a full 255-byte record", Rec('1', 0, 2, std::string(252, '\xFF')) + kEnd},
      {"blank lines after the termination", kData + kEnd + "\r\n\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Check got = Of(c.image);
    EXPECT_TRUE(got.Ok()) << Describe(got);
    EXPECT_EQ(got.line, 0u);
  }
}

TEST(SRecordCheck, EveryFaultHasItsOwnText) {
  std::set<std::string> texts;
  // The loop steps through the integer values from kNone to kCountRecordMismatch. The size check
  // below holds only if kNone is 0 and the values run without gaps.
  for (int f = static_cast<int>(Fault::kNone); f <= static_cast<int>(Fault::kCountRecordMismatch);
       ++f) {
    const std::string text = FaultText(static_cast<Fault>(f));
    // Any fault whose text were this fallback would count as missing its own text.
    EXPECT_NE(text, "unknown fault") << f;
    texts.insert(text);
  }
  // Distinct texts: the set keeps duplicates only once, so any two faults sharing a text make it
  // too small.
  EXPECT_EQ(texts.size(), static_cast<std::size_t>(Fault::kCountRecordMismatch) + 1);
}

// The sample image passes whole, and a digit changed deep inside it is
// found on its line.
TEST(SRecordCheck, SampleImage) {
  // Binary mode keeps the file's line ends exactly as written, so CR LF reaches the check
  // unchanged.
  std::ifstream in(std::string(SAMPLES_DIR) + "/HR70_0130.S", std::ios::binary);
  ASSERT_TRUE(in);
  std::ostringstream all;
  all << in.rdbuf();
  std::string image = all.str();
  // Guards against an empty or truncated sample, which would make the checks below meaningless.
  ASSERT_GT(image.size(), 1'000'000u);
  const Check whole = Of(image);
  EXPECT_TRUE(whole.Ok()) << Describe(whole);

  std::size_t lines = 0;
  // lines counts LF characters, one for each line that ends in LF.
  for (char c : image) lines += c == '\n';
  const std::size_t middle = image.size() / 2;
  // rfind finds the last LF at or before the middle, and +1 is the start of a line near the
  // middle.
  const std::size_t lineStart = image.rfind('\n', middle) + 1;
  std::size_t lineNumber = 1;
  // One-based: one plus the LFs before the line's start.
  for (std::size_t i = 0; i < lineStart; ++i) lineNumber += image[i] == '\n';
  // The flipped character stays a hex digit, so the line still parses and only its checksum
  // disagrees.
  image[lineStart + 12] = image[lineStart + 12] == '0' ? '1' : '0';
  EXPECT_EQ(Describe(Of(image)), Describe({Fault::kBadChecksum, lineNumber}));

  // Its termination record cut off: the last line is named.
  image = all.str();
  // Cutting at the last 'S' removes the termination record, leaving the image ending with the line
  // before it. That line is numbered one less than the original LF count.
  image.resize(image.rfind('S'));
  EXPECT_EQ(Describe(Of(image)), Describe({Fault::kNoTermination, lines - 1}));
}

}  // namespace
}  // namespace tk::srec
