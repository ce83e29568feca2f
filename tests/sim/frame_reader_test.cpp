/*
 * Tests that FrameReader rebuilds frames, each an escape-P header (six-byte group, sixteen-byte
 * name, eight-byte length field) followed by its payload, from bytes fed in any chunking, and that
 * it skips bytes that cannot start a header. Feed and Drain wrap the reader's Feed and Next calls
 * and render each frame as group/name/payload text for comparison. ReadHeader and DigitField are
 * checked on their own for the length field's form.
 */
#include "sim/frame_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sim {
namespace {

// Uses size() rather than a terminator, so NUL bytes inside the string are fed too.
void Feed(FrameReader& r, const std::string& bytes) {
  r.Feed({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

// Stops when Next returns empty, leaving any partial frame buffered in the reader.
std::vector<std::string> Drain(FrameReader& r) {
  std::vector<std::string> out;
  while (auto f = r.Next()) out.push_back(f->group + "/" + f->name + "/" + f->payload);
  return out;
}

// A 32-byte header whose length field is blank, giving a frame with no payload and a name that
// reads as empty.
const std::string kStatus = "\x1bPSTATUS" + std::string(24, ' ');
// The five-byte payload holds a NUL, so its end must come from the length field and not a
// terminator.
const std::string kProgram = "\x1bPFW_UPDFLASH_PROGRAM   00000005" + std::string("ab\0cd", 5);

TEST(FrameReader, ReadsFramesWhateverTheSplit) {
  const std::string stream = kStatus + kProgram + kStatus;
  // Tries every chunk size from one byte up to the whole stream, so header and payload boundaries
  // fall mid-chunk in some run.
  for (std::size_t piece = 1; piece <= stream.size(); ++piece) {
    SCOPED_TRACE(piece);
    FrameReader r;
    std::vector<std::string> frames;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
      Feed(r, stream.substr(at, piece));
      for (auto& f : Drain(r)) frames.push_back(f);
    }
    EXPECT_EQ(frames,
              (std::vector<std::string>{
                  "STATUS//", "FW_UPD/FLASH_PROGRAM/" + std::string("ab\0cd", 5), "STATUS//"}));
    EXPECT_EQ(r.Pending(), 0u);
  }
}

TEST(FrameReader, SkipsWhatCannotStartAFrame) {
  FrameReader r;
  Feed(r, "noise" + kStatus + "\x1bX" + kStatus);
  EXPECT_EQ(Drain(r), (std::vector<std::string>{"STATUS//", "STATUS//"}));
  // Five bytes of "noise" plus the two bytes of "\x1bX" make 7.
  EXPECT_EQ(r.Skipped(), 7u);
  // A length field that is neither blank nor digits is no header.
  Feed(r, "\x1bPSTATUS" + std::string(16, ' ') + "0000X000" + kStatus);
  EXPECT_EQ(Drain(r), (std::vector<std::string>{"STATUS//"}));
}

// The printer's own reading of a header, apart from the library's.
TEST(FrameLayout, HeaderLengthIsEightDigitsOrEightSpaces) {
  const std::string head = "\x1bPTBL_WTVersion         ";
  struct Case {
    std::string field;
    bool read;
    bool blank = false;
    std::size_t length = 0;
  };
  // Only eight digits or eight spaces are read; leading spaces, a trailing space, a sign, seven
  // characters and an inner space are all rejected.
  for (const Case& c :
       {Case{"00000032", true, false, 32}, Case{"        ", true, true, 0},
        Case{"99999999", true, false, 99'999'999}, Case{"      32", false}, Case{"3200000 ", false},
        Case{"+0000032", false}, Case{"0000003", false}, Case{"0000 032", false}}) {
    SCOPED_TRACE(c.field);
    const auto f = ReadHeader(head + c.field);
    ASSERT_EQ(f.has_value(), c.read);
    if (!c.read) continue;
    EXPECT_EQ(f->group, "TBL_WT");
    EXPECT_EQ(f->name, "Version");
    EXPECT_EQ(f->blankLength, c.blank);
    EXPECT_EQ(f->length, c.length);
  }
  EXPECT_FALSE(ReadHeader("\x1bQSTATUS" + std::string(24, ' ')));
  EXPECT_EQ(DigitField(0), "00000000");
  EXPECT_EQ(DigitField(4096), "00004096");
  EXPECT_EQ(DigitField(99'999'999), "99999999");
}

TEST(FrameReader, WaitsForThePayloadItWasPromised) {
  FrameReader r;
  Feed(r,
       "\x1bPTBL_WTCTRLD_UPDATE_MT 00000010"
       "12345");
  EXPECT_TRUE(Drain(r).empty());
  // The 32 header bytes plus the five payload bytes so far stay pending until the other five
  // arrive.
  EXPECT_EQ(r.Pending(), 37u);
  Feed(r, "67890" + kStatus);
  EXPECT_EQ(Drain(r), (std::vector<std::string>{"TBL_WT/CTRLD_UPDATE_MT/1234567890", "STATUS//"}));
}

}  // namespace
}  // namespace sim
