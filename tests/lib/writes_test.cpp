/*
 * Tests the write commands by checking the bytes each one hands to the monitor, one IoControl call
 * per piece, against the frames the printer expects. Each write is run against a ScriptedMonitor
 * that records every call and answers from a script, so a test can look at the pieces, choose
 * which piece fails, and check what the write returns. Some cases swap the fixture's monitor for a
 * fresh one so that each starts with an empty call list.
 */
#include "writes/writes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "frame/frame.h"
#include "scripted_monitor.h"

namespace tkstat {
namespace {

using namespace std::string_literals;
using frame::Cmd;
using testing::ScriptedMonitor;

// Turns the recorded calls into the byte strings they carried, in order, and fails the test if any
// call used another control code or passed an output buffer.
std::vector<std::string> Pieces(const ScriptedMonitor& m) {
  std::vector<std::string> out;
  for (const auto& c : m.calls) {
    EXPECT_EQ(c.code, kIoctlSend);
    EXPECT_TRUE(c.outNull);
    out.push_back(c.sent);
  }
  return out;
}

class WriteTest : public ::testing::Test {
 protected:
  // m is declared before t, so the monitor exists before the transport takes its address and opens
  // the port.
  WriteTest() : t(&m) { port = t.PortInitialize(u"USB001"); }
  ScriptedMonitor m;
  Transport t;
  std::int32_t port = 0;
};

TEST_F(WriteTest, EachWriteSendsItsPieces) {
  const std::string image(4096, '\x5A');
  // The s literal keeps the embedded NUL, so data is 10 bytes long, which is the length the
  // colour-data case sends.
  const std::string data = "table\0data"s;
  struct Case {
    const char* name;
    std::function<std::int32_t()> op;
    std::vector<std::string> pieces;
  };
  // Each case gives the pieces in sending order; frames are 32-byte headers, and writes with a
  // payload send the header's first 24 bytes, then the eight-digit length, then the data.
  const Case cases[] = {
      {"clear A",
       [&] { return SetClearCounter(t, port, 'A'); },
       {"\x1bPMNT_WTCOUNTER_CLEAR   00000004CA\r\0"s}},
      {"clear B",
       [&] { return SetClearCounter(t, port, 'B'); },
       {"\x1bPMNT_WTCOUNTER_CLEAR   00000004CB\r\0"s}},
      {"clear M",
       [&] { return SetClearCounter(t, port, 'M'); },
       {"\x1bPMNT_WTCOUNTER_CLEAR   00000004CM\r\0"s}},
      {"counter P",
       [&] { return SetValue(t, port, Cmd::kCounterPSet, 1234, 0); },
       {"\x1bPMNT_WTCOUNTERP_SET    00000008", "00001234"}},
      {"cutter",
       [&] { return SetValue(t, port, Cmd::kCutter, 2, -1); },
       {"\x1bPCNTRL CUTTER          00000008", "00000002"}},
      {"retention",
       [&] { return SetValue(t, port, Cmd::kRetention, 0, -1); },
       {"\x1bPCNTRL RETENTION       00000008", "00000000"}},
      {"update mode",
       [&] { return SendFrame(t, port, Cmd::kFlashRewrite); },
       {"\x1bPFW_UPDFLASH_REWRITE           "}},
      {"colour clear",
       [&] { return SendFrame(t, port, Cmd::kColorDataClear); },
       {"\x1bPTBL_CL                00000000"}},
      {"firmware",
       [&] { return SetDataWrite(t, port, Cmd::kFlashProgram, image.data(), 4096); },
       {"\x1bPFW_UPDFLASH_PROGRAM   ", "00004096", image}},
      {"empty firmware",
       [&] { return SetDataWrite(t, port, Cmd::kFlashProgram, nullptr, 0); },
       {"\x1bPFW_UPDFLASH_PROGRAM   ", "00000000", ""}},
      {"colour data",
       [&] { return SetDataWrite(t, port, Cmd::kColorDataWrite, data.data(), 10); },
       {"\x1bPTBL_WTCTRLD_UPDATE_MT ", "00000010", data}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh monitor per case keeps calls from earlier cases out of Pieces.
    ScriptedMonitor fresh;
    fresh.defaultResult = 7;  // the last piece's result is returned as it is
    t.SetMonitor(&fresh);
    EXPECT_EQ(c.op(), 7);
    EXPECT_EQ(Pieces(fresh), c.pieces);
  }
}

TEST_F(WriteTest, DataIsSentFromTheCallersBuffer) {
  // Records only the input pointer of the last call, which for a data write is the data piece.
  struct Recorder : Monitor {
    const void* lastData = nullptr;
    std::int32_t IoControl(const char16_t*, std::uint32_t, const void* in, std::uint32_t, void*,
                           std::uint32_t, std::uint32_t*) override {
      lastData = in;
      return 1;
    }
  } rec;
  Transport direct(&rec);
  const int p = direct.PortInitialize(u"USB001");
  // Five million bytes still fit the eight-digit length field, whose largest value is 99,999,999.
  std::vector<std::uint8_t> image(5'000'000, 0xA5);
  EXPECT_EQ(SetDataWrite(direct, p, Cmd::kFlashProgram, image.data(), 5'000'000), 1);
  // The same address shows the image was handed to the monitor in place rather than copied into a
  // buffer of the library's own.
  EXPECT_EQ(rec.lastData, image.data());
}

TEST_F(WriteTest, VersionIsSentInWholeBlocksPaddedWithZeros) {
  struct Case {
    std::int32_t length;
    const char* field;
    std::size_t sent;
  };
  // Lengths round up to a multiple of 16: for example 17 becomes 32 and 300 becomes 304, while 0
  // stays 0, with nothing sent after the length field.
  const Case cases[] = {{11, "00000016", 16}, {16, "00000016", 16}, {17, "00000032", 32},
                        {0, "00000000", 0},   {1, "00000016", 16},  {300, "00000304", 304}};
  // The buffer is longer than the largest rounded length, yet the expected data ends in zeros, so
  // the padding comes from the write and not from bytes past the given length.
  std::string version(400, 'V');
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    // The fixture's monitor keeps every call, so it is emptied before each case.
    m.calls.clear();
    EXPECT_EQ(SetColorDataVersion(t, port, version.data(), c.length), 1);
    const auto pieces = Pieces(m);
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_EQ(pieces[0], "\x1bPTBL_WT");
    EXPECT_EQ(pieces[1], "Version         ");
    EXPECT_EQ(pieces[2], c.field);
    EXPECT_EQ(pieces[3], std::string(static_cast<std::size_t>(c.length), 'V') +
                             std::string(c.sent - static_cast<std::size_t>(c.length), '\0'));
  }
  EXPECT_EQ(RoundVersionLength(15), 16u);
  EXPECT_EQ(RoundVersionLength(32), 32u);
  EXPECT_EQ(RoundVersionLength(33), 48u);
}

// Which piece fails -> what the write returns and how many pieces went out.
TEST_F(WriteTest, EarlyFailuresStopTheSequenceWithTheirOwnValue) {
  const std::string buf(64, 'x');
  struct Case {
    const char* name;
    std::function<std::int32_t()> op;
    std::size_t failingPiece;  // 0-based
    std::int32_t expected;
  };
  // The last argument of SetValue is what it returns when the header piece fails; a failed value
  // piece returns 0 either way, as does a failed data piece, while failures of earlier pieces give
  // -1 for data writes and 1 for the version write.
  const Case cases[] = {
      {"counter P header", [&] { return SetValue(t, port, Cmd::kCounterPSet, 1, 0); }, 0, 0},
      {"counter P value", [&] { return SetValue(t, port, Cmd::kCounterPSet, 1, 0); }, 1, 0},
      {"cutter header", [&] { return SetValue(t, port, Cmd::kCutter, 1, -1); }, 0, -1},
      {"cutter value", [&] { return SetValue(t, port, Cmd::kCutter, 1, -1); }, 1, 0},
      {"retention header", [&] { return SetValue(t, port, Cmd::kRetention, 1, -1); }, 0, -1},
      {"firmware header", [&] { return SetDataWrite(t, port, Cmd::kFlashProgram, buf.data(), 64); },
       0, -1},
      {"firmware length", [&] { return SetDataWrite(t, port, Cmd::kFlashProgram, buf.data(), 64); },
       1, -1},
      {"firmware data", [&] { return SetDataWrite(t, port, Cmd::kFlashProgram, buf.data(), 64); },
       2, 0},
      {"colour header", [&] { return SetDataWrite(t, port, Cmd::kColorDataWrite, buf.data(), 64); },
       0, -1},
      {"colour length", [&] { return SetDataWrite(t, port, Cmd::kColorDataWrite, buf.data(), 64); },
       1, -1},
      {"version group", [&] { return SetColorDataVersion(t, port, buf.data(), 4); }, 0, 1},
      {"version name", [&] { return SetColorDataVersion(t, port, buf.data(), 4); }, 1, 1},
      {"version length", [&] { return SetColorDataVersion(t, port, buf.data(), 4); }, 2, 1},
      {"version data", [&] { return SetColorDataVersion(t, port, buf.data(), 4); }, 3, 0},
      {"clear A", [&] { return SetClearCounter(t, port, 'A'); }, 0, 0},
      {"update mode", [&] { return SendFrame(t, port, Cmd::kFlashRewrite); }, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedMonitor fresh;
    t.SetMonitor(&fresh);
    // Queues one passing answer for each piece before the failing one, then the failure itself.
    for (std::size_t i = 0; i < c.failingPiece; ++i) fresh.Push({1, "", -1});
    fresh.PushFailure();
    EXPECT_EQ(c.op(), c.expected);
    EXPECT_EQ(fresh.calls.size(), c.failingPiece + 1);  // nothing after the failure
    // Points the transport back at the fixture's monitor before fresh is destroyed at the end of
    // the iteration.
    t.SetMonitor(&m);
  }
}

// Values and lengths that an eight-digit field cannot carry are refused
// before anything goes out.
TEST_F(WriteTest, OutOfRangeFieldsSendNothing) {
  const std::string buf(16, 'x');
  // A refused SetValue returns its last argument: 0 here, -1 for the cutter and retention cases
  // below.
  EXPECT_EQ(SetValue(t, port, Cmd::kCounterPSet, -1, 0), 0);
  EXPECT_EQ(SetValue(t, port, Cmd::kCounterPSet, 100'000'000, 0), 0);
  EXPECT_EQ(SetValue(t, port, Cmd::kCutter, -5, -1), -1);
  EXPECT_EQ(SetValue(t, port, Cmd::kRetention, 2'000'000'000, -1), -1);
  EXPECT_EQ(SetDataWrite(t, port, Cmd::kFlashProgram, buf.data(), -1), -1);
  EXPECT_EQ(SetDataWrite(t, port, Cmd::kFlashProgram, buf.data(), 100'000'000), -1);
  // A null buffer with a non-zero length is refused like an out-of-range length.
  EXPECT_EQ(SetDataWrite(t, port, Cmd::kColorDataWrite, nullptr, 16), -1);
  EXPECT_EQ(SetColorDataVersion(t, port, buf.data(), -1), 1);
  EXPECT_EQ(SetColorDataVersion(t, port, buf.data(), 99'999'999), 1);  // rounds past the field
  // The version write refuses with 1, as it does for a negative length.
  EXPECT_EQ(SetColorDataVersion(t, port, nullptr, 4), 1);
  // Every refused call above left the monitor untouched.
  EXPECT_TRUE(m.calls.empty());
  // 99,999,999 is the largest value the field carries, and it goes out as its eight digits.
  EXPECT_EQ(SetValue(t, port, Cmd::kCounterPSet, 99'999'999, 0), 1);
  EXPECT_EQ(m.calls.back().sent, "99999999");
}

}  // namespace
}  // namespace tkstat
