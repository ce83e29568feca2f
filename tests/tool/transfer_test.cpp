#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "state/text.h"
#include "tool_rig.h"
#include "transfer/color_data_transfer.h"
#include "transfer/firmware_transfer.h"

namespace updtool {
namespace {

using namespace std::string_literals;
using testing::FakeTkStat;
using testing::ToolRig;
using E = Element;

constexpr std::int32_t kFailure = static_cast<std::int32_t>(0x80000000u);

// What start-up leaves on the window: every pair pending, the expected
// values in their labels.
void AsAfterStartup(ToolRig& r) {
  r.state.port = 1;
  for (auto [blank, mark] : {std::pair{E::Picture1, E::Picture2},
                             {E::Picture3, E::Picture4},
                             {E::Picture5, E::Picture6},
                             {E::Picture7, E::Picture8},
                             {E::Picture9, E::Picture10},
                             {E::Picture11, E::Picture12},
                             {E::Picture13, E::Picture14},
                             {E::Picture16, E::Picture15}}) {
    MarkPending(r.window, blank, mark);
  }
  for (auto [e, text] : {std::pair{E::Label4, u"HR70  1.30"},
                         {E::Label5, u"HR70_300_0130.MTD"},
                         {E::Label11, u"HR70_600_0130.MTD"},
                         {E::Label6, u"FC36"},
                         {E::Label18, u"8D66"}}) {
    r.window.SetCaption(e, text);
  }
  r.window.log.clear();
}

class TransferTest : public ::testing::Test {
 protected:
  TransferTest() {
    AsAfterStartup(rig);
    api.Default("RnSetFirmwDataWrite", {1, ""});
  }

  // A printer that enters update mode at the second poll and is ready at
  // the first poll after the flash write, reporting `version`.
  void ScriptFirmware(const std::vector<std::int32_t>& afterWrite,
                      const std::string& version = "HR70  1.30\r") {
    api.Push("RnGetStatus", {0x10001, ""});
    api.Push("RnGetStatus", {0x100001, ""});
    for (auto s : afterWrite) api.Push("RnGetStatus", {s, ""});
    api.Push("RnGetVersion", {static_cast<std::int32_t>(version.size()) - 1, version});
  }

  std::vector<std::uint32_t> Waits() const { return rig.clock.waits; }
  const testing::ElementState& operator[](Element e) const { return rig.window[e]; }

  FakeTkStat api;
  ToolRig rig{api};
};

TEST_F(TransferTest, FirmwareRunsItsStepsInOrder) {
  rig.files.Write("HR70_0130.S", std::string(64, 'F'));
  ScriptFirmware({0x10001});
  TransferFirmware(rig.ctx, u"HR70_0130.S");

  EXPECT_EQ(api.Entries(),
            (std::vector<std::string>{"RnSetFirmwUpdateMode", "RnGetStatus", "RnGetStatus",
                                      "RnSetFirmwDataWrite", "RnGetStatus", "RnGetVersion"}));
  EXPECT_EQ(api.calls[3].data, std::string(64, 'F'));
  EXPECT_EQ(Waits(), (std::vector<std::uint32_t>{1000, 1000, 1000, 13000, 2000}));
  EXPECT_EQ(rig.files.opened.back(), Narrow(rig.files.ToolDirectory()) + "\\HR70_0130.S");

  EXPECT_EQ((*this)[E::Text1].caption, u"HR70  1.30");
  EXPECT_EQ((*this)[E::Text1].color, kBlue);
  for (auto [blank, mark] : {std::pair{E::Picture1, E::Picture2},
                             {E::Picture5, E::Picture6},
                             {E::Picture7, E::Picture8},
                             {E::Picture9, E::Picture10},
                             {E::Picture11, E::Picture12}}) {
    EXPECT_FALSE((*this)[blank].visible) << Name(blank);
    EXPECT_TRUE((*this)[mark].visible) << Name(mark);
  }
  for (Element l : {E::Label12, E::Label13, E::Label14, E::Label15}) {
    EXPECT_FALSE((*this)[l].bold) << Name(l);
  }
  EXPECT_TRUE((*this)[E::Label16].bold);
  EXPECT_EQ(rig.window.progress, 80);

  // The bar's course, each value shown by a refresh before the next.
  std::vector<std::string> bar;
  for (const auto& line : rig.window.log) {
    if (line.rfind("progress", 0) == 0) bar.push_back(line.substr(9));
  }
  EXPECT_EQ(bar, (std::vector<std::string>{"10", "20", "30", "40", "60", "80"}));
}

TEST_F(TransferTest, FirmwareFileNotLoaded) {
  struct Case {
    const char* name;
    bool exists;
    std::size_t size;
    std::string message;
  };
  const Case cases[] = {
      {"missing", false, 0, "HR70_0130.S File Not Opend"},
      {"empty", true, 0, "HR70_0130.S File Not Opend"},
      {"too large", true, 4'999'990, "HR70_0130.S File Too Large"},  // 5,000,012 after the fill
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTkStat fresh;
    ToolRig r(fresh);
    AsAfterStartup(r);
    if (c.exists) r.files.Write("HR70_0130.S", std::string(c.size, 'F'));
    TransferFirmware(r.ctx, u"HR70_0130.S");
    ASSERT_EQ(r.window.messages.size(), 1u);
    EXPECT_EQ(Narrow(r.window.messages[0]), c.message);
    EXPECT_TRUE(fresh.calls.empty());
    EXPECT_EQ(r.window.progress, 20);
    EXPECT_TRUE(r.window[E::Label12].bold);
    EXPECT_TRUE(r.window[E::Picture5].visible);
  }
}

TEST_F(TransferTest, FirmwareOfTheLargestSizeIsSent) {
  rig.files.Write("HR70_0130.S", std::string(5'000'000, 'F'));  // a multiple of 32
  ScriptFirmware({0x10001});
  TransferFirmware(rig.ctx, u"HR70_0130.S");
  EXPECT_TRUE(rig.window.messages.empty());
  EXPECT_EQ(api.calls[3].data.size(), 5'000'000u);
}

TEST_F(TransferTest, FlashWaitCodes) {
  struct Case {
    const char* name;
    std::vector<std::int32_t> codes;
    bool systemError;
  };
  const Case cases[] = {
      {"still in update mode", {0x100001, 0x10001}, true},
      {"above 0x20001", {0x20002, 0x10001}, true},
      {"failure and busy codes", {kFailure, 0x10002, 0x10001}, false},
      {"media ends the wait", {0x10010}, false},
      {"1100", {0x10008}, false},
      {"1000", {0x20001}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    api = FakeTkStat();
    api.Default("RnSetFirmwDataWrite", {1, ""});
    ToolRig r(api);
    AsAfterStartup(r);
    r.files.Write("HR70_0130.S", "IMAGE");
    api.Push("RnGetStatus", {0x100001, ""});
    for (auto s : c.codes) api.Push("RnGetStatus", {s, ""});
    api.Push("RnGetVersion", {10, "HR70  1.30\r"});
    TransferFirmware(r.ctx, u"HR70_0130.S");

    EXPECT_EQ(api.Count("RnGetStatus"), 1 + c.codes.size());
    EXPECT_EQ(api.Count("RnGetVersion"), 1u);
    if (c.systemError) {
      EXPECT_EQ(r.window[E::Text5].caption, u"** SYSTEM ERROR ** Turn off the Printer. ");
      EXPECT_EQ(r.window[E::Text5].color, kRed);
      EXPECT_TRUE(r.window[E::Command2].enabled);
    } else {
      EXPECT_EQ(r.window[E::Text5].caption, u"");
    }
    EXPECT_EQ(r.window.progress, 80);
  }
}

TEST_F(TransferTest, FirmwareVersionReadBack) {
  struct Case {
    std::string reply;
    std::int32_t count;
    Text shown;
    bool confirmed;
  };
  const Case cases[] = {
      {"HR70  1.30 \r", 11, u"HR70  1.30 ", true},
      {"hr70  1.30\r", 10, u"hr70  1.30", false},
      {"HR70  1.20\r", 10, u"HR70  1.20", false},
      {"", -1, u"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    api = FakeTkStat();
    api.Default("RnSetFirmwDataWrite", {1, ""});
    ToolRig r(api);
    AsAfterStartup(r);
    r.files.Write("HR70_0130.S", "IMAGE");
    api.Push("RnGetStatus", {0x100001, ""});
    api.Push("RnGetStatus", {0x10001, ""});
    api.Push("RnGetVersion", {c.count, c.reply});
    TransferFirmware(r.ctx, u"HR70_0130.S");
    EXPECT_EQ(r.window[E::Text1].caption, c.shown);
    EXPECT_EQ(r.window[E::Text1].color, c.confirmed ? kBlue : kRed);
    EXPECT_EQ(r.window[E::Picture2].visible, c.confirmed);
    EXPECT_TRUE(r.window[E::Picture12].visible);  // step 4 is done either way
    EXPECT_EQ(r.window.progress, 80);
  }
}

TEST_F(TransferTest, WriteNotAcceptedEndsTheTransfer) {
  rig.files.Write("HR70_0130.S", "IMAGE");
  api.Default("RnSetFirmwDataWrite", {0, ""});
  api.Push("RnGetStatus", {0x100001, ""});
  TransferFirmware(rig.ctx, u"HR70_0130.S");
  EXPECT_EQ(api.Entries().back(), "RnSetFirmwDataWrite");
  EXPECT_TRUE(rig.window[E::Label14].bold);
  EXPECT_TRUE(rig.window[E::Picture9].visible);
  EXPECT_FALSE(rig.window[E::Picture10].visible);
  EXPECT_EQ(rig.window.progress, 30);

  // The library's -1 (an early piece failed) counts as sent.
  FakeTkStat other;
  other.Default("RnSetFirmwDataWrite", {-1, ""});
  other.Push("RnGetStatus", {0x100001, ""});
  other.Push("RnGetStatus", {0x10001, ""});
  ToolRig r(other);
  AsAfterStartup(r);
  r.files.Write("HR70_0130.S", "IMAGE");
  TransferFirmware(r.ctx, u"HR70_0130.S");
  EXPECT_NE(std::find(r.clock.waits.begin(), r.clock.waits.end(), 13000u), r.clock.waits.end());
  EXPECT_EQ(other.Count("RnGetVersion"), 1u);
}

TEST_F(TransferTest, UpdateModeThatNeverComes) {
  rig.files.Write("HR70_0130.S", "IMAGE");
  api.Default("RnGetStatus", {0x10001, ""});
  TransferFirmware(rig.ctx, u"HR70_0130.S");
  EXPECT_EQ(api.Count("RnGetStatus"), 60u);
  EXPECT_EQ(api.Count("RnSetFirmwDataWrite"), 0u);
  EXPECT_EQ(Waits(), std::vector<std::uint32_t>(60, 1000));
  EXPECT_EQ(rig.window[E::Text5].caption,
            u"** The printer did not enter the rewrite mode. **  Push END button.");
  EXPECT_EQ(rig.window[E::Text5].color, kRed);
  EXPECT_TRUE(rig.window[E::Command2].enabled);
  EXPECT_TRUE(rig.window[E::Label13].bold);
}

TEST_F(TransferTest, PrinterThatDoesNotRestartIsReportedAndStillPolled) {
  rig.files.Write("HR70_0130.S", "IMAGE");
  api.Push("RnGetStatus", {0x100001, ""});
  for (int i = 0; i < 310; ++i) api.Push("RnGetStatus", {kFailure, ""});
  api.Push("RnGetStatus", {0x10001, ""});
  api.Push("RnGetVersion", {10, "HR70  1.30\r"});
  int refreshesAtLimit = -1;
  rig.window.AtRefresh(
      [&](const testing::FakeWindow& w) {
        if (refreshesAtLimit < 0 && w[E::Text5].caption != u"") refreshesAtLimit = w.refreshes;
        return false;
      },
      std::nullopt);
  TransferFirmware(rig.ctx, u"HR70_0130.S");

  // 300 polls of 2 s make the 10 minutes; polling went on to the ready code.
  EXPECT_EQ(api.Count("RnGetStatus"), 312u);
  EXPECT_EQ(rig.window[E::Text5].caption,
            u"** The printer did not restart. Do not turn it off. **  Push END button.");
  EXPECT_EQ(rig.window[E::Text5].color, kRed);
  EXPECT_TRUE(rig.window[E::Command2].enabled);
  // Every later poll refreshes, so END can be pressed.
  EXPECT_EQ(rig.window.refreshes - refreshesAtLimit, 10 + 1);  // ten more polls, then step 4
  EXPECT_EQ(rig.window[E::Text1].color, kBlue);
}

TEST_F(TransferTest, ColourDataTables) {
  rig.files.Write("HR70_300_0130.MTD", "0123456789");
  rig.files.Write("HR70_600_0130.MTD", "abcdefghijkl");
  api.Push("RnGetColorDataVersion", {17, "HR70_300_0130.MTD"});
  api.Push("RnGetColorDataChecksum", {4, "FC36\r"});
  api.Push("RnGetColorDataVersion", {17, "HR70_600_0130.MTD"});
  api.Push("RnGetColorDataChecksum", {4, "8D66\r"});

  TransferColorData(rig.ctx, u"HR70_300_0130.MTD");
  EXPECT_EQ(api.Entries(), (std::vector<std::string>{"RnSetColorDataClear", "RnSetColorDataVersion",
                                                     "RnSetColorDataWrite", "RnGetColorDataVersion",
                                                     "RnGetColorDataChecksum"}));
  EXPECT_EQ(Waits(), std::vector<std::uint32_t>{5000});
  EXPECT_EQ(api.calls[1].data, "HR70_300_0130.MTD"s + std::string(15, '\0'));
  EXPECT_EQ(api.calls[2].data, "0123456789\0\0"s);
  EXPECT_EQ(rig.window.progress, 90);
  EXPECT_EQ(rig.window[E::Label6].caption, u"FC36");
  EXPECT_EQ(rig.window[E::Label6].color, kBlue);
  EXPECT_TRUE(rig.window[E::Label6].enabled);
  EXPECT_TRUE(rig.window[E::Picture4].visible);
  EXPECT_FALSE(rig.window[E::Picture3].visible);
  EXPECT_FALSE(rig.window[E::Picture14].visible);

  api.calls.clear();
  TransferColorData(rig.ctx, u"HR70_600_0130.MTD");
  EXPECT_EQ(api.Entries(),
            (std::vector<std::string>{"RnSetColorDataVersion", "RnSetColorDataWrite",
                                      "RnGetColorDataVersion", "RnGetColorDataChecksum"}));
  EXPECT_EQ(Waits(), std::vector<std::uint32_t>{5000});
  EXPECT_EQ(api.calls[1].data, "abcdefghijkl");
  EXPECT_EQ(rig.window.progress, 100);
  EXPECT_EQ(rig.window[E::Label18].color, kBlue);
  EXPECT_TRUE(rig.window[E::Picture15].visible);
  EXPECT_FALSE(rig.window[E::Picture16].visible);
  EXPECT_TRUE(rig.window[E::Picture14].visible);
  EXPECT_FALSE(rig.window[E::Label16].bold);
}

TEST_F(TransferTest, NameWithSpacesIsTheFirstTableAndWrittenAsGiven) {
  rig.files.Write(" HR70_300_0130.MTD  ", "DATA");
  TransferColorData(rig.ctx, u" HR70_300_0130.MTD  ");
  ASSERT_EQ(api.Entries().front(), "RnSetColorDataClear");
  EXPECT_EQ(api.calls[1].data, " HR70_300_0130.MTD  "s + std::string(12, '\0'));
}

TEST_F(TransferTest, ColourReadBackChecks) {
  struct Case {
    const char* name;
    testing::FakeAnswer version, checksum;
    Text versionShown;
    bool versionRed;
    Text sumShown;
    bool confirmed;
  };
  const Case cases[] = {
      {"match",
       {17, "HR70_300_0130.MTD"},
       {4, "FC36\r"},
       u"HR70_300_0130.MTD",
       false,
       u"FC36",
       true},
      {"longer version",
       {18, "HR70_300_0130.MTDX"},
       {4, "FC36\r"},
       u"HR70_300_0130.MTDX",
       true,
       u"FC36",
       true},
      {"trailing spaces",
       {19, "HR70_300_0130.MTD  "},
       {4, "FC36\r"},
       u"HR70_300_0130.MTD  ",
       false,
       u"FC36",
       true},
      {"short version", {4, "HR70"}, {4, "FC36\r"}, u"HR70", false, u"FC36", true},
      {"failed version", {-1, ""}, {4, "FC36\r"}, u"", true, u"FC36", true},
      {"count 6",
       {17, "HR70_300_0130.MTD"},
       {6, "FC36XYZ"},
       u"HR70_300_0130.MTD",
       false,
       u"FC36",
       true},
      // An empty or cut checksum confirms nothing.
      {"count 0", {17, "HR70_300_0130.MTD"}, {0, ""}, u"HR70_300_0130.MTD", false, u"", false},
      {"count 2",
       {17, "HR70_300_0130.MTD"},
       {2, "FC\r"},
       u"HR70_300_0130.MTD",
       false,
       u"FC",
       false},
      {"other checksum",
       {17, "HR70_300_0130.MTD"},
       {4, "FC37\r"},
       u"HR70_300_0130.MTD",
       false,
       u"FC37",
       false},
      {"failed checksum",
       {17, "HR70_300_0130.MTD"},
       {-1, ""},
       u"HR70_300_0130.MTD",
       false,
       u"",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTkStat a;
    ToolRig r(a);
    AsAfterStartup(r);
    r.files.Write("HR70_300_0130.MTD", "DATA");
    a.Push("RnGetColorDataVersion", c.version);
    a.Push("RnGetColorDataChecksum", c.checksum);
    TransferColorData(r.ctx, u"HR70_300_0130.MTD");
    EXPECT_EQ(r.window[E::Label5].caption, c.versionShown);
    EXPECT_EQ(r.window[E::Label5].color, c.versionRed ? kRed : kBlack);
    EXPECT_EQ(r.window[E::Label6].caption, c.sumShown);
    EXPECT_EQ(r.window[E::Label6].color, c.confirmed ? kBlue : kRed);
    EXPECT_EQ(r.window[E::Picture4].visible, c.confirmed);
    EXPECT_EQ(r.window.progress, 90);
  }
}

TEST_F(TransferTest, ColourFileNotLoadedChangesNothing) {
  rig.files.Write("HR70_300_0130.MTD", "");
  rig.files.Write("HR70_600_0130.MTD", std::string(59'999, 'C'));  // 60,000 after the fill
  TransferColorData(rig.ctx, u"HR70_300_0130.MTD");
  TransferColorData(rig.ctx, u"HR70_missing.MTD");
  EXPECT_EQ(rig.window.messages, (std::vector<Text>{u"HR70_300_0130.MTD File Not Opend",
                                                    u"HR70_missing.MTD File Not Opend"}));
  EXPECT_TRUE(api.calls.empty());
  EXPECT_TRUE(Waits().empty());
  EXPECT_EQ(rig.window.progress, 0);
  EXPECT_EQ(rig.window[E::Label5].caption, u"HR70_300_0130.MTD");

  TransferColorData(rig.ctx, u"HR70_600_0130.MTD");
  EXPECT_EQ(api.calls[1].data.size(), 60'000u);

  rig.files.Write("HR70_600_0130.MTD", std::string(60'001, 'C'));
  api.calls.clear();
  TransferColorData(rig.ctx, u"HR70_600_0130.MTD");
  EXPECT_EQ(rig.window.messages.back(), u"HR70_600_0130.MTD File Too Large");
  EXPECT_TRUE(api.calls.empty());
}

}  // namespace
}  // namespace updtool
