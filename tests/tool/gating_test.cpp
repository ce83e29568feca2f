/*
 * Tests the print-position gating in two parts. The first is CheckPposModel, which judges a
 * printer by its serial-number reply and then by its firmware version. The second is Module2,
 * which sends framed reads and writes of the print-position adjustment and carries the adjustment
 * over by reading the version, the resolution and the stored value, writing the shifted value and
 * reading it back. Every test queues answers on a FakeTkStat for each library entry, in order. It
 * then checks the result and also the exact list of entries called, so a call that is skipped or
 * added fails the test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_spooler.h"
#include "fake_tkstat.h"
#include "gating/ppos_adjust.h"
#include "gating/ppos_model.h"
#include "state/text.h"

namespace updtool {
namespace {

using namespace std::string_literals;
using testing::FakeSpooler;
using testing::FakeTkStat;

// Each case queues a single RnGetSerialNo answer. The version rows show that matching is
// case-sensitive ("TK_CS" passes, "tk_cs" does not) and that a shortened version such as "HR30
// 1.0" or an empty one is refused.
TEST(CheckPposModel, SerialThenVersion) {
  struct Case {
    std::string serial;  // reply text as the library copies it
    std::int32_t count;  // what the library returns
    Text version;
    bool expected;
  };
  const Case cases[] = {
      {"HR3X75000004\r", 12, u"HR30  1.01", true},
      {"HR3X75000008\r", 12, u"HR30  1.01", false},  // refused prefix, not listed
      {"HR3X75000008\r", 12, u"TK_PP 2.00", false},
      {"HR7X12345678\r", 12, u"HR30  1.00A", true},
      {"HR7X12345678\r", 12, u"HR30  1.20", false},
      {"", -1, u"HR30  1.01", true},              // failed query: the version decides
      {"HR3X75000008", 11, u"HR30  1.01", true},  // too short to be tested
      {"HR7X12345678\r", 12, u"HR30  1.00B", true},
      {"HR7X12345678\r", 12, u"HR30  1.0", false},
      {"HR7X12345678\r", 12, u"TK_CS", true},
      {"HR7X12345678\r", 12, u"tk_cs", false},
      {"HR7X12345678\r", 12, u"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.serial + " / " + Narrow(c.version));
    FakeTkStat api;
    FakeSpooler codePage;
    std::int32_t port = 5;
    // The session takes port 5, and the check on calls[0].port below proves that the serial query
    // goes out on that port.
    PrinterSession printer(api, codePage, port);
    api.Push("RnGetSerialNo", {c.count, c.serial});
    EXPECT_EQ(CheckPposModel(printer, c.version), c.expected);
    // Exactly one library call is made in every case, even when the version alone decides, so the
    // version is taken from the argument and never asked of the printer.
    EXPECT_EQ(api.Entries(), std::vector<std::string>{"RnGetSerialNo"});
    EXPECT_EQ(api.calls[0].port, 5);
  }
}

// Every test shares the same fake, session and Module2, so m sends through this api on port 2.
class Module2Test : public ::testing::Test {
 protected:
  Module2Test() = default;
  // The payloads of the write frames sent.
  std::vector<std::string> Written() const {
    std::vector<std::string> out;
    for (const auto& c : api.calls) {
      // Write frames carry a 32-character header, the same width that BuildCmdHeader returns, so
      // substr(32) leaves only the payload.
      if (c.entry == "RnSetCommand") out.push_back(c.data.substr(32));
    }
    return out;
  }
  FakeTkStat api;
  FakeSpooler codePage;
  std::int32_t port = 2;
  PrinterSession printer{api, codePage, port};
  Module2 m{printer};
};

TEST_F(Module2Test, FramesAreExact) {
  api.Push("RnGetCommandEX", {8, "PPA+012\r"});
  // Unless an answer is pushed, RnSetCommand is answered with 1, which counts as success.
  api.Default("RnSetCommand", {1, ""});
  EXPECT_EQ(m.ReadPposAdjust(), u"PPA+012");
  EXPECT_TRUE(m.WritePposAdjust(-17));
  ASSERT_EQ(api.calls.size(), 2u);
  // A read frame is ESC P, the six-character group "MNT_RD", the name padded to 16 characters, and
  // eight blank length characters, for 32 characters in all.
  EXPECT_EQ(api.calls[0].data, "\x1bPMNT_RDPRINT_POS_ADJUST        ");
  // The write frame's length field is "00000008", which is the length of "PPA-017\r".
  EXPECT_EQ(api.calls[1].data, "\x1bPMNT_WTPRINT_POS_ADJUST00000008PPA-017\r");
  EXPECT_EQ(api.calls[1].port, 2);

  // Group and name are cut or padded to their widths.
  EXPECT_EQ(m.BuildCmdHeader(u"TOOLONGGROUP", u"N", 123456789), 32);
  // The group "TOOLONGGROUP" is cut to "TOOLON", "N" is padded to 16 characters, and 123456789
  // keeps its first eight digits, "12345678".
  EXPECT_EQ(std::string(m.Header().begin(), m.Header().end()),
            "\x1bPTOOLONN               12345678");
}

TEST_F(Module2Test, ValuesAreSignAndThreeDigits) {
  api.Default("RnSetCommand", {1, ""});
  // The values are written as a sign followed by three digits, zero-padded, so 0 becomes "+000"
  // and -5 becomes "-005".
  for (int v : {0, 12, -5, 999, -17}) m.WritePposAdjust(static_cast<std::int16_t>(v));
  EXPECT_EQ(Written(), (std::vector<std::string>{"PPA+000\r", "PPA+012\r", "PPA-005\r", "PPA+999\r",
                                                 "PPA-017\r"}));
  // The pushed result of 0 is taken ahead of the default, and the write reports failure.
  api.Push("RnSetCommand", {0, ""});
  EXPECT_FALSE(m.WritePposAdjust(1));
}

TEST_F(Module2Test, ReadsTheTextBeforeTheCarriageReturn) {
  api.Push("RnGetCommandEX", {9, "PPA-0123\r"});
  api.Push("RnGetCommandEX", {6, "PPA+1\r"});
  api.Push("RnGetCommandEX", {0, ""});  // empty payload: the last reply's bytes are read
  // A result of -1 gives empty text. It does not repeat the earlier bytes the way a result of 0
  // does.
  api.Push("RnGetCommandEX", {-1, ""});
  EXPECT_EQ(m.ReadPposAdjust(), u"PPA-0123");
  const Text short_ = m.ReadPposAdjust();
  EXPECT_EQ(short_, u"PPA+1");
  EXPECT_EQ(ReadAdjustValue(short_), 1.0f);
  EXPECT_EQ(m.ReadPposAdjust(), u"PPA+1");
  EXPECT_EQ(m.ReadPposAdjust(), u"");

  // No carriage return anywhere in RcvBuf: no usable text.
  Module2 fresh{printer};
  // A fresh Module2 is used so that no earlier reply is left in its buffer. 128 bytes with no
  // carriage return yield nothing.
  api.Push("RnGetCommandEX", {128, std::string(128, 'P')});
  EXPECT_EQ(fresh.ReadPposAdjust(), u"");

  EXPECT_EQ(ReadAdjustValue(u"PPA"), 0.0f);
  EXPECT_EQ(ReadAdjustValue(u"PPA -12"), -12.0f);
  // Parsing stops at the first character that is not a digit, so "1X5" gives 1, a lone "PPA" gives
  // 0, and a space before the sign is accepted.
  EXPECT_EQ(ReadAdjustValue(u"PPA+1X5"), 1.0f);
}

TEST_F(Module2Test, CarryOverShiftsByOneMillimetre) {
  struct Case {
    std::int32_t res;
    std::string stored;
    std::string written;
  };
  const Case cases[] = {
      {300, "+012", "PPA+000\r"}, {300, "+000", "PPA-012\r"}, {300, "-005", "PPA-017\r"},
      {300, "+100", "PPA+089\r"}, {600, "+012", "PPA-012\r"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.res) + " " + c.stored);
    // The fake is reset in place, which clears its queued answers and its call log before each
    // case.
    api = FakeTkStat();
    api.Push("RnGetVersion", {10, "HR30  1.30\r"});
    api.Push("RnGetResolutionV", {c.res, ""});
    api.Push("RnGetCommandEX", {8, "PPA" + c.stored + "\r"});
    api.Push("RnSetCommand", {1, ""});
    // The read-back returns the value just written, so the carry-over accepts it as kCarried.
    api.Push("RnGetCommandEX", {8, c.written});  // reads back what was written
    EXPECT_EQ(m.CarryOverPpos(true), PposCarry::kCarried);
    EXPECT_EQ(Written(), std::vector<std::string>{c.written});
    EXPECT_EQ(api.Entries(),
              (std::vector<std::string>{"RnGetVersion", "RnGetResolutionV", "RnGetCommandEX",
                                        "RnSetCommand", "RnGetCommandEX"}));
  }
}

// Each case shows the point where the carry-over stops and the reason it gives for stopping. No
// call is made after the first failure.
TEST_F(Module2Test, CarryOverStopsEarly) {
  const std::vector<std::string> versionOnly{"RnGetVersion"};
  const std::vector<std::string> toFirstRead{"RnGetVersion", "RnGetResolutionV", "RnGetCommandEX"};
  const std::vector<std::string> toWrite{"RnGetVersion", "RnGetResolutionV", "RnGetCommandEX",
                                         "RnSetCommand"};
  const std::vector<std::string> all{"RnGetVersion", "RnGetResolutionV", "RnGetCommandEX",
                                     "RnSetCommand", "RnGetCommandEX"};
  struct Case {
    const char* name;
    std::string version;
    std::int32_t res;
    testing::FakeAnswer firstRead;
    std::int32_t writeResult;
    testing::FakeAnswer readBack;
    std::vector<std::string> entries;
    PposCarry why;
  };
  using enum PposCarry;
  const Case cases[] = {
      {"still 1.01", "HR30  1.01\r", 300, {}, 1, {}, versionOnly, kOtherVersion},
      {"still 1.00A", "HR30  1.00A\r", 300, {}, 1, {}, versionOnly, kOtherVersion},
      {"other model", "HR70  1.30\r", 300, {}, 1, {}, versionOnly, kOtherVersion},
      {"failed version", "", 300, {}, 1, {}, versionOnly, kOtherVersion},
      {"resolution 0",
       "HR30  1.30\r",
       0,
       {},
       1,
       {},
       {"RnGetVersion", "RnGetResolutionV"},
       kNoResolution},
      {"resolution -1",
       "HR30  1.30\r",
       -1,
       {},
       1,
       {},
       {"RnGetVersion", "RnGetResolutionV"},
       kNoResolution},
      {"read fails", "HR30  1.30\r", 300, {-1, ""}, 1, {}, toFirstRead, kAdjustmentUnreadable},
      {"not PPA", "HR30  1.30\r", 300, {7, "XYZ+012\r"}, 1, {}, toFirstRead, kAdjustmentUnreadable},
      {"beyond -999", "HR30  1.30\r", 300, {8, "PPA-999\r"}, 1, {}, toFirstRead, kDoesNotFit},
      {"write refused", "HR30  1.30\r", 300, {8, "PPA+012\r"}, 0, {}, toWrite, kWriteRefused},
      {"old value back",
       "HR30  1.30\r",
       300,
       {8, "PPA+012\r"},
       1,
       {8, "PPA+012\r"},
       all,
       kReadBackDiffers},
      {"read-back fails",
       "HR30  1.30\r",
       300,
       {8, "PPA+012\r"},
       1,
       {-1, ""},
       all,
       kReadBackUnreadable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    api = FakeTkStat();
    api.Push("RnGetVersion", {c.version.empty() ? -1 : 10, c.version});
    api.Push("RnGetResolutionV", {c.res, ""});
    api.Push("RnGetCommandEX", c.firstRead);
    api.Push("RnSetCommand", {c.writeResult, ""});
    api.Push("RnGetCommandEX", c.readBack);
    EXPECT_EQ(m.CarryOverPpos(true), c.why);
    EXPECT_EQ(api.Entries(), c.entries);
  }

  api = FakeTkStat();
  // When the carry-over is not asked for, it returns at once and makes no library call.
  EXPECT_EQ(m.CarryOverPpos(false), PposCarry::kNotAsked);
  EXPECT_TRUE(api.calls.empty());
}

}  // namespace
}  // namespace updtool
