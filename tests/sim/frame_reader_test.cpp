#include "sim/frame_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sim {
namespace {

void Feed(FrameReader& r, const std::string& bytes) {
  r.Feed({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

std::vector<std::string> Drain(FrameReader& r) {
  std::vector<std::string> out;
  while (auto f = r.Next()) out.push_back(f->group + "/" + f->name + "/" + f->payload);
  return out;
}

const std::string kStatus = "\x1bPSTATUS" + std::string(24, ' ');
const std::string kProgram = "\x1bPFW_UPDFLASH_PROGRAM   00000005" + std::string("ab\0cd", 5);

TEST(FrameReader, ReadsFramesWhateverTheSplit) {
  const std::string stream = kStatus + kProgram + kStatus;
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
  EXPECT_EQ(r.Skipped(), 7u);
  // A length field that is neither blank nor digits is no header.
  Feed(r, "\x1bPSTATUS" + std::string(16, ' ') + "0000X000" + kStatus);
  EXPECT_EQ(Drain(r), (std::vector<std::string>{"STATUS//"}));
}

TEST(FrameReader, WaitsForThePayloadItWasPromised) {
  FrameReader r;
  Feed(r,
       "\x1bPTBL_WTCTRLD_UPDATE_MT 00000010"
       "12345");
  EXPECT_TRUE(Drain(r).empty());
  EXPECT_EQ(r.Pending(), 37u);
  Feed(r, "67890" + kStatus);
  EXPECT_EQ(Drain(r), (std::vector<std::string>{"TBL_WT/CTRLD_UPDATE_MT/1234567890", "STATUS//"}));
}

}  // namespace
}  // namespace sim
