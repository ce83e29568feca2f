// The whole tool end to end: Form1's logic over the fakes, through the
// library core, against the emulated printer on the virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "state/text.h"
#include "tool_rig.h"

namespace updtool {
namespace {

using namespace std::string_literals;
using testing::EmulatedTool;
using testing::FakeWindow;
using testing::Install;
using testing::Usable;
using E = Element;

constexpr char16_t kComplete[] = u"** Compleat **     Push END button.";
constexpr char16_t kSystemError[] = u"** SYSTEM ERROR ** Turn off the Printer. ";

// Loads the tool and presses START.
void RunUpdate(EmulatedTool& t) {
  t.rig.form.Load();
  ASSERT_TRUE(t.rig.window[E::Command1].enabled);
  t.rig.window.Press(E::Command1);
}

// The payload pieces of the data write that follows the 24-byte header piece.
std::vector<std::string> DataWrite(const EmulatedTool& t, const std::string& header) {
  const auto& tr = t.printer.Transcript();
  for (std::size_t i = 0; i + 2 < tr.size(); ++i) {
    if (tr[i].sent == header) return {tr[i + 1].sent, tr[i + 2].sent};
  }
  return {};
}

bool Sent(const EmulatedTool& t, const std::string& prefix) {
  const auto& log = t.printer.FrameLog();
  return std::any_of(log.begin(), log.end(),
                     [&](const std::string& f) { return f.rfind("\x1bP" + prefix, 0) == 0; });
}

TEST(Update, FullRunLeavesEveryElementDone) {
  EmulatedTool t;
  Install(t);
  RunUpdate(t);
  const FakeWindow& w = t.rig.window;

  EXPECT_FALSE(t.rig.form.Ended());
  EXPECT_EQ(t.printer.State().firmwareVersion, "HR70  1.30");
  EXPECT_EQ(t.printer.State().tables.size(), 2u);
  EXPECT_EQ(t.rig.clock.waits, (std::vector<std::uint32_t>{1000, 1000, 1000, 13000, 2000, 5000}));
  EXPECT_TRUE(w.messages.empty());

  struct Expected {
    Text caption;
    Color color;
    bool enabled = true;
  };
  const std::map<Element, Expected> changed = {
      {E::Form1, {u"HR70 Version Up Tool", kBlack}},
      {E::Label4, {u"HR70  1.30", kBlack}},
      {E::Label5, {u"HR70_300_0130.MTD", kBlack}},
      {E::Label6, {u"FC36", kBlue}},
      {E::Label11, {u"HR70_600_0130.MTD", kBlack}},
      {E::Label18, {u"8D66", kBlue}},
      {E::Text1, {u"HR70  1.30", kBlue}},
      {E::Text5, {kComplete, kBlue}},
      {E::Command1, {u"START", kBlack, false}},
  };
  for (const ElementDesign& d : Form1Design()) {
    const auto e = static_cast<Element>(&d - Form1Design().data());
    SCOPED_TRACE(std::string(d.name));
    const auto it = changed.find(e);
    const Expected want =
        it != changed.end() ? it->second : Expected{Text(d.content), d.foreColor, true};
    EXPECT_EQ(w[e].caption, want.caption);
    EXPECT_EQ(w[e].color, want.color);
    EXPECT_EQ(w[e].enabled, want.enabled);
    EXPECT_EQ(w[e].bold, d.bold);                              // no step is left in progress
    EXPECT_EQ(w[e].visible, d.kind != ElementKind::kPicture);  // every pair is done
  }
  EXPECT_EQ(w.progress, 100);

  // START stays disabled after the run; END ends the program, with no
  // further library call.
  const auto calls = t.printer.Transcript().size();
  t.rig.window.Press(E::Command1);
  EXPECT_EQ(t.printer.Transcript().size(), calls);
  t.rig.window.Press(E::Command2);
  EXPECT_TRUE(t.rig.form.Ended());
  EXPECT_EQ(t.printer.Transcript().size(), calls);
}

TEST(Update, DataIsFilledAsSent) {
  struct Case {
    std::size_t firmware, colour;
    std::size_t firmwareSent, colourSent;
  };
  for (const Case c : {Case{100, 10, 104, 12}, Case{33, 12, 34, 12}, Case{64, 13, 64, 16}}) {
    SCOPED_TRACE(c.firmware);
    EmulatedTool t;
    testing::SampleFiles f;
    f.firmware = std::string(c.firmware, 'S');
    f.mtd300 = std::string(c.colour, 'M');
    Install(t, f);
    RunUpdate(t);

    const auto image = DataWrite(t, "\x1bPFW_UPDFLASH_PROGRAM   ");
    ASSERT_EQ(image.size(), 2u);
    EXPECT_EQ(image[0], std::to_string(100'000'000 + c.firmwareSent).substr(1));
    EXPECT_EQ(image[1], f.firmware + std::string(c.firmwareSent - c.firmware, '\0'));
    const auto table = DataWrite(t, "\x1bPTBL_WTCTRLD_UPDATE_MT ");
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[1], f.mtd300 + std::string(c.colourSent - c.colour, '\0'));
    // The image carried no version: the old firmware shows, in red.
    EXPECT_EQ(t.rig.window[E::Text1].caption, u"HR70  1.20");
    EXPECT_EQ(t.rig.window[E::Text1].color, kRed);
  }
}

TEST(Update, SystemErrorDuringTheFlashWaitThenEnd) {
  sim::Scenario s;
  s.systemErrorPolls = 3;
  EmulatedTool t(s);
  Install(t);
  std::size_t callsAtEnd = 0;
  t.rig.window.AtRefresh(
      [&](const FakeWindow& w) {
        callsAtEnd = t.printer.Transcript().size();
        return w[E::Text5].caption == kSystemError;
      },
      E::Command2);
  RunUpdate(t);

  EXPECT_TRUE(t.rig.form.Ended());
  EXPECT_TRUE(t.rig.window.ended);
  EXPECT_EQ(t.rig.window[E::Text5].color, kRed);
  EXPECT_EQ(t.printer.Transcript().size(), callsAtEnd);
  EXPECT_FALSE(Sent(t, "TBL_"));
}

TEST(Update, SystemErrorThatClearsLetsTheUpdateFinish) {
  sim::Scenario s;
  s.systemErrorPolls = 2;
  EmulatedTool t(s);
  Install(t);
  RunUpdate(t);
  // END was enabled meanwhile; the run still ends with its own message.
  EXPECT_NE(std::find(t.rig.window.log.begin(), t.rig.window.log.end(),
                      "caption Text5 "s + Narrow(kSystemError)),
            t.rig.window.log.end());
  EXPECT_EQ(t.rig.window[E::Text5].caption, kComplete);
  EXPECT_EQ(t.rig.window[E::Text1].color, kBlue);
}

TEST(Update, VersionAndChecksumMismatches) {
  {
    EmulatedTool t;
    testing::SampleFiles f;
    f.firmware = testing::FirmwareImage("HR70  1.29", 2000);
    Install(t, f);
    RunUpdate(t);
    EXPECT_EQ(t.rig.window[E::Text1].caption, u"HR70  1.29");
    EXPECT_EQ(t.rig.window[E::Text1].color, kRed);
    EXPECT_TRUE(t.rig.window[E::Picture1].visible);
    EXPECT_FALSE(t.rig.window[E::Picture2].visible);
    EXPECT_TRUE(t.rig.window[E::Picture12].visible);
    EXPECT_EQ(t.rig.window[E::Text5].caption, kComplete);
  }
  {
    sim::Scenario s;
    s.checksumOverride = "ABCD";
    EmulatedTool t(s);
    Install(t);
    RunUpdate(t);
    for (auto [label, blank, mark] : {std::tuple{E::Label6, E::Picture3, E::Picture4},
                                      {E::Label18, E::Picture16, E::Picture15}}) {
      EXPECT_EQ(t.rig.window[label].caption, u"ABCD");
      EXPECT_EQ(t.rig.window[label].color, kRed);
      EXPECT_TRUE(t.rig.window[blank].visible);
      EXPECT_FALSE(t.rig.window[mark].visible);
    }
    EXPECT_EQ(t.rig.window[E::Label5].color, kBlack);  // the versions matched
    EXPECT_TRUE(t.rig.window[E::Picture14].visible);
    EXPECT_EQ(t.rig.window.progress, 100);
    EXPECT_EQ(t.rig.window[E::Text5].caption, kComplete);
  }
}

TEST(Update, MissingAndEmptyFilesAreSkipped) {
  EmulatedTool t;
  Install(t);
  std::filesystem::remove(Narrow(t.rig.files.ToolDirectory()) + "/HR70_0130.S");
  t.rig.files.Write("HR70_300_0130.MTD", "");
  RunUpdate(t);
  EXPECT_EQ(t.rig.window.messages, (std::vector<Text>{u"HR70_0130.S File Not Opend",
                                                      u"HR70_300_0130.MTD File Not Opend"}));
  EXPECT_FALSE(Sent(t, "FW_UPD"));
  EXPECT_FALSE(Sent(t, "TBL_CL"));
  EXPECT_EQ(t.printer.State().tables.count("HR70_600_0130.MTD"), 1u);
  EXPECT_EQ(t.rig.window[E::Label18].color, kBlue);
  EXPECT_EQ(t.rig.window.progress, 100);
  EXPECT_EQ(t.rig.window[E::Text5].caption, kComplete);
}

TEST(Update, StartupEndStates) {
  struct Case {
    const char* name;
    std::string version;
    std::vector<std::string> statuses;
    Text message;
  };
  const Case cases[] = {
      {"ready", "HR70  1.20", {}, u"** Firmware Update.**   Push START button."},
      {"up to date", "HR70  1.30", {}, u"** Firmware is already written.**     Please END."},
      {"printer error", "HR70  1.20", {"2000\r"}, u"** Printer error **     Push END botton."},
      {"media", "HR70  1.20", {"1200\r"}, u"* Error * Push END botton & Please attach the Media."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim::Scenario s;
    s.initial.firmwareVersion = c.version;
    s.statusSequence = c.statuses;
    EmulatedTool t(s);
    Install(t);
    t.rig.form.Load();
    EXPECT_EQ(t.rig.window[E::Text5].caption, c.message);
    EXPECT_EQ(t.rig.window[E::Command1].enabled, c.statuses.empty() && c.version != "HR70  1.30");
    EXPECT_EQ(t.rig.window[E::Command2].enabled, !t.rig.window[E::Command1].enabled);
    EXPECT_EQ(t.printer.Transcript().front().port, u"USB001");
  }
}

TEST(Update, StartWithAPrinterAskingForMediaSendsNothing) {
  sim::Scenario s;
  s.statusSequence = {"0\r", "1200\r"};
  EmulatedTool t(s);
  Install(t);
  RunUpdate(t);
  EXPECT_EQ(t.rig.window[E::Text5].caption,
            u"* Error * Push END botton & Please attach the Media.");
  EXPECT_EQ(t.rig.window[E::Text5].color, kRed);
  EXPECT_TRUE(t.rig.window[E::Command2].enabled);
  EXPECT_FALSE(t.rig.window[E::Command1].enabled);
  EXPECT_FALSE(Sent(t, "FW_UPD"));
  EXPECT_FALSE(Sent(t, "TBL_"));
  EXPECT_EQ(t.rig.window.progress, 0);
}

TEST(Update, ChosenPrinterIsTheOneRegistered) {
  for (const int choice : {1, 2}) {
    EmulatedTool t;
    Install(t);
    t.rig.spooler.printers = {Usable("A", "USB001"), Usable("B", "USB002"), Usable("C", "USB003")};
    if (choice == 1) t.rig.spooler.printers.pop_back();
    t.rig.window.ChooseInDialog(choice);
    t.rig.form.Load();
    EXPECT_EQ(t.rig.window.comboItems.size(), choice == 1 ? 2u : 3u);
    EXPECT_EQ(t.rig.state.PrinterIndex, choice);
    for (const auto& e : t.printer.Transcript()) {
      EXPECT_EQ(e.port, choice == 1 ? u"USB002" : u"USB003");
    }
  }
}

TEST(Update, CloseDuringStartWaitsForTheEnd) {
  EmulatedTool t;
  Install(t);
  t.rig.window.AtRefresh([](const FakeWindow& w) { return w[E::Label12].bold; }, std::nullopt);
  RunUpdate(t);
  EXPECT_TRUE(t.rig.form.Ended());
  EXPECT_EQ(t.rig.window[E::Text5].caption, kComplete);
  EXPECT_EQ(t.printer.State().tables.size(), 2u);
  EXPECT_EQ(t.rig.window.log.back(), "end");
}

TEST(Update, GateDecidesForHr30Only) {
  struct Case {
    const char* target;
    std::string serial;
    Truth ppos;
  };
  const Case cases[] = {
      {"HR30", "HR7X75000123", kTrue},
      {"HR30", "HR3X75000004", kTrue},
      {"HR30", "HR3X75000008", kFalse},
      {"HR70", "HR7X75000123", kFalse},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.target) + " " + c.serial);
    sim::Scenario s;
    s.initial.firmwareVersion = "HR30  1.01";
    s.initial.serial = c.serial;
    ToolConstants k;
    k.targetModel = Widen(c.target);
    EmulatedTool t(s, k);
    Install(t);
    t.rig.form.Load();
    EXPECT_EQ(t.rig.state.ppos_set, c.ppos);
    EXPECT_EQ(Sent(t, "INFO/SERIAL_NUMBER"), k.targetModel == u"HR30");
  }
}

TEST(Update, CarryOverRunsAfterTheTablesForHr30) {
  sim::Scenario s;
  s.initial.firmwareVersion = "HR30  1.01";
  s.initial.printPosAdjust = 12;
  ToolConstants k;
  k.targetModel = u"HR30";
  k.firmwareVersion = u"HR30  1.30";
  EmulatedTool t(s, k);
  testing::SampleFiles f;
  f.firmware = testing::FirmwareImage("HR30  1.30", 2000);
  Install(t, f);
  RunUpdate(t);
  EXPECT_EQ(t.printer.State().printPosAdjust, 0);
  EXPECT_EQ(t.rig.window[E::Text5].caption, kComplete);
  const auto& log = t.printer.FrameLog();
  EXPECT_EQ(log.back(), "\x1bPMNT_RD/PRINT_POS_ADJUST 0");
}

TEST(Update, CarryOverWorkedValues) {
  struct Case {
    std::int32_t res, stored, written;
  };
  for (const Case c : {Case{300, 12, 0}, Case{300, 0, -12}, Case{300, -5, -17}, Case{300, 100, 89},
                       Case{600, 12, -12}}) {
    SCOPED_TRACE(std::to_string(c.res) + " " + std::to_string(c.stored));
    sim::Scenario s;
    s.initial.firmwareVersion = "HR30  1.30";
    s.initial.resolutionV = c.res;
    s.initial.printPosAdjust = c.stored;
    EmulatedTool t(s);
    t.rig.state.port = t.api.RnInitialize(u"USB001");
    EXPECT_EQ(t.rig.form.PposAdjust().CarryOverPpos(kTrue), kTrue);
    EXPECT_EQ(t.printer.State().printPosAdjust, c.written);
  }
}

}  // namespace
}  // namespace updtool
