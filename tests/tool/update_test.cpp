// The whole tool end to end: Form1's logic over the fakes, through the
// library core, against the emulated printer on the virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "state/text.h"
#include "tool_rig.h"

namespace updtool {
namespace {

using testing::EmulatedTool;
using testing::FakeWindow;
using testing::Install;
using testing::Marked;
using testing::Usable;
using M = MessageKind;
using Marks = std::vector<std::string>;

// Loads the tool and presses START.
void RunUpdate(EmulatedTool& t) {
  t.rig.form.Load();
  ASSERT_TRUE(t.rig.Model().buttons.start);
  t.rig.PressStart();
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

std::size_t CountSent(const EmulatedTool& t, const std::string& prefix) {
  const auto& log = t.printer.FrameLog();
  return static_cast<std::size_t>(std::count_if(log.begin(), log.end(), [&](const std::string& f) {
    return f.rfind("\x1bP" + prefix, 0) == 0;
  }));
}

// Only the status queries went out (start-up's and START's).
bool OnlyStatusAndVersionSent(const EmulatedTool& t) {
  const auto& log = t.printer.FrameLog();
  return std::all_of(log.begin(), log.end(), [](const std::string& f) {
    return f.rfind("\x1bPSTATUS", 0) == 0 || f.rfind("\x1bPINFO/FVER", 0) == 0 ||
           f.rfind("\x1bPINFO/SERIAL_NUMBER", 0) == 0 || f.rfind("\x1bPTBL_RD", 0) == 0 ||
           f.rfind("\x1bPMNT_RD/CTRLD_CHKSUM", 0) == 0;
  });
}

// After a run, START does nothing more and END ends the program, neither
// with a further library call.
void ExpectOnlyEndRemains(EmulatedTool& t) {
  const auto calls = t.printer.Transcript().size();
  t.rig.PressStart();
  EXPECT_EQ(t.printer.Transcript().size(), calls);
  t.rig.PressEnd();
  EXPECT_TRUE(t.rig.form.Ended());
  EXPECT_EQ(t.printer.Transcript().size(), calls);
}

// The window's values of the bar, in order.
std::vector<std::string> Bar(const FakeWindow& w) {
  std::vector<std::string> bar;
  for (const auto& line : w.log) {
    if (line.rfind("progress", 0) == 0) bar.push_back(line.substr(9));
  }
  return bar;
}

TEST(Update, FullRunLeavesEverythingDone) {
  EmulatedTool t;
  Install(t);
  RunUpdate(t);
  const UpdateModel& m = t.rig.Model();

  EXPECT_FALSE(t.rig.form.Ended());
  EXPECT_EQ(t.printer.State().firmwareVersion, "HR70  1.30");
  EXPECT_EQ(t.printer.State().tables.size(), 2u);
  EXPECT_EQ(t.rig.clock.waits, (std::vector<std::uint32_t>{1000, 1000, 1000, 13000, 2000, 5000}));
  EXPECT_TRUE(t.rig.window.messages.empty());

  EXPECT_EQ(m.title, u"HR70 Version Up Tool");
  EXPECT_EQ(m.firmware.release, u"HR70  1.30");
  EXPECT_EQ(m.firmware.printer, u"HR70  1.30");
  EXPECT_EQ(m.firmware.printerTone, Tone::kGood);
  struct Table {
    const char16_t* version;
    const char16_t* checksum;
  };
  const Table tables[] = {{u"HR70_300_0130.MTD", u"FC36"}, {u"HR70_600_0130.MTD", u"8D66"}};
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const TableRow& row = m.tables[i];
    EXPECT_EQ(row.version, tables[i].version);
    EXPECT_EQ(row.versionTone, Tone::kPlain);
    EXPECT_EQ(row.checksum, tables[i].checksum);
    EXPECT_TRUE(row.checksumRead);
    EXPECT_EQ(row.checksumTone, Tone::kGood);
  }
  // Every row and step is done; none is left in progress.
  EXPECT_EQ(Marked(m), (Marks{"firmware", "table 1", "table 2", "prepare", "rewrite mode",
                              "transmit", "flash write", "colour data"}));
  EXPECT_EQ(m.message, M::kComplete);
  EXPECT_EQ(MessageTone(m.message), Tone::kGood);
  EXPECT_FALSE(m.buttons.start);
  EXPECT_TRUE(m.buttons.end);
  EXPECT_EQ(m.progress, 100);
  EXPECT_EQ(m.course, UpdateCourse::kDone);

  ExpectOnlyEndRemains(t);
}

TEST(Update, DataIsFilledAsSent) {
  struct Case {
    std::size_t firmware, colour;
    std::size_t firmwareSent, colourSent;
  };
  // A sound image that carries its version is at least 54 bytes long: 97
  // leaves the remainder 1 that 33 did.
  for (const Case c : {Case{100, 10, 104, 12}, Case{97, 12, 98, 12}, Case{64, 13, 64, 16}}) {
    SCOPED_TRACE(c.firmware);
    sim::Scenario s;
    s.checksumOverride = "FC36";  // whatever the table holds
    EmulatedTool t(s);
    testing::SampleFiles f;
    f.firmware = testing::FirmwareImage("HR70  1.30", c.firmware);
    ASSERT_EQ(f.firmware.size(), c.firmware);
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
  }
}

TEST(Update, SystemErrorDuringTheFlashWaitThenEnd) {
  sim::Scenario s;
  s.systemErrorPolls = 3;
  EmulatedTool t(s);
  Install(t);
  std::size_t callsAtEnd = 0;
  t.rig.AtRefresh(
      [&](const UpdateModel& m) {
        callsAtEnd = t.printer.Transcript().size();
        return m.message == M::kSystemError;
      },
      Button::kEnd);
  RunUpdate(t);

  EXPECT_TRUE(t.rig.form.Ended());
  EXPECT_TRUE(t.rig.window.ended);
  EXPECT_EQ(MessageTone(t.rig.Model().message), Tone::kBad);
  EXPECT_EQ(t.printer.Transcript().size(), callsAtEnd);
  EXPECT_FALSE(Sent(t, "TBL_"));
}

// END, enabled by a system error in the flash wait, is disabled again once
// the printer is back: pressing it while the tables are written does
// nothing, and the run ends in blue.
TEST(Update, SystemErrorThatClearsLetsTheUpdateFinish) {
  sim::Scenario s;
  s.systemErrorPolls = 2;
  EmulatedTool t(s);
  Install(t);
  bool endSeenWithTables = false;
  t.rig.AtRefresh(
      [&](const UpdateModel& m) {
        if (Sent(t, "TBL_CL") && m.buttons.end) endSeenWithTables = true;
        return Sent(t, "TBL_CL");
      },
      Button::kEnd);
  t.rig.AtRefresh(
      [&](const UpdateModel& m) {
        // As a careless window would pass it on, until the run has ended.
        if (Sent(t, "TBL_CL") && m.message != M::kComplete) t.rig.form.Click(Button::kEnd);
        return false;
      },
      std::nullopt);
  RunUpdate(t);
  const auto& shown = t.rig.window.messageLine;
  EXPECT_NE(std::find(shown.begin(), shown.end(), M::kSystemError), shown.end());
  EXPECT_FALSE(endSeenWithTables);
  // The taskbar turned red while the printer was in trouble, and back.
  const auto& log = t.rig.window.log;
  const auto trouble = std::find(log.begin(), log.end(), "course trouble");
  ASSERT_NE(trouble, log.end());
  EXPECT_NE(std::find(trouble, log.end(), "course running"), log.end());
  const UpdateModel& m = t.rig.Model();
  EXPECT_EQ(m.course, UpdateCourse::kDone);
  EXPECT_FALSE(t.rig.form.Ended());
  EXPECT_EQ(t.printer.State().tables.size(), 2u);
  EXPECT_EQ(m.message, M::kComplete);
  EXPECT_EQ(MessageTone(m.message), Tone::kGood);
  EXPECT_EQ(m.firmware.printerTone, Tone::kGood);
}

// The update stops at the first failed step: nothing more is sent, no
// table is cleared after a firmware failure, and no step the printer did
// not confirm gets its check mark.
TEST(Update, StopsAtTheFirstFailure) {
  struct Case {
    const char* name;
    sim::Scenario scenario;
    std::string image;
    MessageKind message;
    std::size_t tablesCleared;  // TBL_CL frames
    Marks marks;                // what carries a check mark at the end
  };
  sim::Scenario noRewrite;
  noRewrite.rewriteDelayMs = 1'000'000;
  sim::Scenario refused;
  refused.failCommand = "FLASH_PROGRAM";
  sim::Scenario badSum;
  badSum.checksumOverride = "FC36";  // right for the first table only
  const std::string oldImage = testing::FirmwareImage("HR70  1.20", 2000);
  const std::string goodImage = testing::FirmwareImage("HR70  1.30", 2000);
  const Case cases[] = {
      {"rewrite mode never reached", noRewrite, goodImage, M::kRewriteModeError, 0, {"prepare"}},
      {"image refused", refused, goodImage, M::kTransmitError, 0, {"prepare", "rewrite mode"}},
      {"old version after the flash",
       {},
       oldImage,
       M::kVersionError,
       0,
       {"prepare", "rewrite mode", "transmit"}},
      {"second table's checksum",
       badSum,
       goodImage,
       M::kColorDataError,
       1,
       {"firmware", "table 1", "prepare", "rewrite mode", "transmit", "flash write"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EmulatedTool t(c.scenario);
    testing::SampleFiles f;
    f.firmware = c.image;
    Install(t, f);
    RunUpdate(t);
    const UpdateModel& m = t.rig.Model();
    EXPECT_EQ(m.message, c.message);
    EXPECT_EQ(MessageTone(m.message), Tone::kBad);
    EXPECT_TRUE(m.buttons.end);
    EXPECT_FALSE(m.buttons.start);
    EXPECT_EQ(m.course, UpdateCourse::kStopped);
    EXPECT_EQ(CountSent(t, "TBL_CL"), c.tablesCleared);
    EXPECT_EQ(CountSent(t, "TBL_WT/CTRLD_UPDATE_MT"), c.tablesCleared == 0 ? 0u : 2u);
    EXPECT_EQ(Marked(m), c.marks);
    ExpectOnlyEndRemains(t);
  }
}

// A data file that cannot be sent stops the update before anything that
// changes the printer goes out; its message box comes first.
TEST(Update, DataFileErrorsStopBeforeAnythingIsSent) {
  struct Case {
    const char* file;
    bool empty;  // else missing
    bool colorDataOnly;
  };
  for (const Case c :
       {Case{"HR70_0130.S", false, false}, Case{"HR70_0130.S", true, false},
        Case{"HR70_300_0130.MTD", true, false}, Case{"HR70_600_0130.MTD", false, false},
        Case{"HR70_300_0130.MTD", false, true}, Case{"HR70_600_0130.MTD", true, true}}) {
    SCOPED_TRACE(std::string(c.file) + (c.empty ? " empty" : " missing") +
                 (c.colorDataOnly ? " colour data only" : ""));
    sim::Scenario s;
    if (c.colorDataOnly) s.initial.firmwareVersion = "HR70  1.30";
    EmulatedTool t(s);
    Install(t);
    std::filesystem::remove(Narrow(t.rig.files.ToolDirectory()) + "/" + c.file);
    if (c.empty) t.rig.files.Write(c.file, "");
    RunUpdate(t);
    const UpdateModel& m = t.rig.Model();
    EXPECT_EQ(t.rig.window.messages, std::vector<Text>{Widen(c.file) + u" File Not Opend"});
    EXPECT_EQ(m.message, M::kDataFileError);
    EXPECT_EQ(MessageTone(m.message), Tone::kBad);
    EXPECT_TRUE(m.buttons.end);
    EXPECT_FALSE(m.buttons.start);
    EXPECT_TRUE(OnlyStatusAndVersionSent(t));
    EXPECT_EQ(m.course, UpdateCourse::kStopped);
    EXPECT_EQ(Marked(m), c.colorDataOnly ? Marks{"firmware"} : Marks{});
    EXPECT_EQ(m.progress, c.colorDataOnly ? 0 : 20);
  }
}

// The firmware is current and the tables were lost (an update interrupted
// after its flash): START writes the two tables only.
TEST(Update, ColourDataAloneWhenTheFirmwareIsCurrent) {
  sim::Scenario s;
  s.initial.firmwareVersion = "HR70  1.30";
  s.initial.tables = {{"HR70_300_0130.MTD", "cut"}};
  s.initial.currentTable = "HR70_300_0130.MTD";
  EmulatedTool t(s);
  Install(t);
  t.rig.form.Load();
  const UpdateModel& m = t.rig.Model();
  EXPECT_EQ(m.message, M::kColorDataDue);
  EXPECT_EQ(MessageTone(m.message), Tone::kGood);
  EXPECT_EQ(Marked(m), Marks{"firmware"});
  EXPECT_EQ(m.tables[0].version, u"HR70_300_0130.MTD");
  EXPECT_FALSE(m.tables[0].checksumRead);
  EXPECT_TRUE(m.buttons.start);
  EXPECT_FALSE(m.buttons.end);

  t.rig.PressStart();
  EXPECT_FALSE(Sent(t, "FW_UPD"));
  EXPECT_EQ(CountSent(t, "TBL_CL"), 1u);
  EXPECT_EQ(t.printer.State().tables.size(), 2u);
  EXPECT_EQ(m.message, M::kComplete);
  EXPECT_EQ(MessageTone(m.message), Tone::kGood);
  EXPECT_EQ(m.firmware.printer, u"HR70  1.30");
  // The firmware's steps were never run.
  EXPECT_EQ(Marked(m), (Marks{"firmware", "table 1", "table 2", "colour data"}));
  EXPECT_EQ(Bar(t.rig.window), (std::vector<std::string>{"80", "90", "100"}));
  EXPECT_EQ(t.rig.clock.waits, std::vector<std::uint32_t>{5000});

  // The next run finds everything current.
  sim::Scenario next;
  next.initial = t.printer.State();
  EmulatedTool again(next);
  Install(again);
  again.rig.form.Load();
  EXPECT_EQ(again.rig.Model().message, M::kUpToDate);
}

TEST(Update, StartupEndStates) {
  struct Case {
    const char* name;
    std::string version;
    std::vector<std::string> statuses;
    MessageKind message;
  };
  const Case cases[] = {
      {"ready", "HR70  1.20", {}, M::kUpdateDue},
      {"colour data due", "HR70  1.30", {}, M::kColorDataDue},
      {"printer error", "HR70  1.20", {"2000\r"}, M::kPrinterError},
      {"media", "HR70  1.20", {"1200\r"}, M::kMedia},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim::Scenario s;
    s.initial.firmwareVersion = c.version;
    s.statusSequence = c.statuses;
    EmulatedTool t(s);
    Install(t);
    t.rig.form.Load();
    const UpdateModel& m = t.rig.Model();
    EXPECT_EQ(m.message, c.message);
    EXPECT_EQ(m.buttons.start, c.statuses.empty());
    EXPECT_EQ(m.buttons.end, !m.buttons.start);
    EXPECT_EQ(t.printer.Transcript().front().port, u"USB001");
  }
}

TEST(Update, StartWithAPrinterAskingForMediaSendsNothing) {
  sim::Scenario s;
  s.statusSequence = {"0\r", "1200\r"};
  EmulatedTool t(s);
  Install(t);
  RunUpdate(t);
  const UpdateModel& m = t.rig.Model();
  EXPECT_EQ(m.message, M::kMedia);
  EXPECT_EQ(MessageTone(m.message), Tone::kBad);
  EXPECT_TRUE(m.buttons.end);
  EXPECT_FALSE(m.buttons.start);
  EXPECT_FALSE(Sent(t, "FW_UPD"));
  EXPECT_FALSE(Sent(t, "TBL_"));
  EXPECT_EQ(m.progress, 0);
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

// The close command during START is dropped, so the window stays with its
// result; while END is enabled (the printer not coming back) it acts as END.
TEST(Update, CloseDuringStart) {
  {
    EmulatedTool t;
    Install(t);
    // While the first step and while the last is under way.
    for (const Step step : {Step::kPrepare, Step::kColorData}) {
      t.rig.AtRefresh(
          [step](const UpdateModel& m) { return testing::StateOf(m, step) == StepState::kCurrent; },
          std::nullopt);
    }
    RunUpdate(t);
    EXPECT_FALSE(t.rig.form.Ended());
    EXPECT_EQ(t.rig.Model().message, M::kComplete);
    EXPECT_EQ(t.printer.State().tables.size(), 2u);
    t.rig.form.CloseCommand();  // afterwards it closes the window as always
    EXPECT_TRUE(t.rig.form.Ended());
  }
  {
    sim::Scenario s;
    s.systemErrorPolls = 3;
    EmulatedTool t(s);
    Install(t);
    std::size_t callsAtClose = 0;
    t.rig.AtRefresh(
        [&](const UpdateModel& m) {
          callsAtClose = t.printer.Transcript().size();
          return m.message == M::kSystemError;
        },
        std::nullopt);
    RunUpdate(t);
    EXPECT_TRUE(t.rig.form.Ended());
    EXPECT_EQ(t.printer.Transcript().size(), callsAtClose);
    EXPECT_FALSE(Sent(t, "TBL_"));
  }
}

// START runs once: a second START click that reaches the logic while the
// first runs, or after it, is dropped.
TEST(Update, StartRunsOnce) {
  EmulatedTool t;
  Install(t);
  int clicks = 0;
  t.rig.AtRefresh(
      [&](const UpdateModel&) {
        if (clicks++ < 3) t.rig.form.Click(Button::kStart);  // queued before START disabled it
        return false;
      },
      std::nullopt);
  RunUpdate(t);
  t.rig.form.Click(Button::kStart);
  EXPECT_EQ(CountSent(t, "FW_UPD/FLASH_REWRITE"), 1u);
  EXPECT_EQ(CountSent(t, "FW_UPD/FLASH_PROGRAM"), 1u);
  EXPECT_EQ(CountSent(t, "TBL_CL"), 1u);
  EXPECT_EQ(t.rig.Model().message, M::kComplete);
}

TEST(Update, GateDecidesForHr30Only) {
  struct Case {
    const char* target;
    std::string serial;
    bool ppos;
  };
  const Case cases[] = {
      {"HR30", "HR7X75000123", true},
      {"HR30", "HR3X75000004", true},
      {"HR30", "HR3X75000008", false},
      {"HR70", "HR7X75000123", false},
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
  EXPECT_EQ(t.rig.Model().message, M::kComplete);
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
    EXPECT_EQ(t.rig.form.PposAdjust().CarryOverPpos(true), PposCarry::kCarried);
    EXPECT_EQ(t.printer.State().printPosAdjust, c.written);
  }
}

}  // namespace
}  // namespace updtool
