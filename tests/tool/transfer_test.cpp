#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "plan/update_plan.h"
#include "state/text.h"
#include "tool_rig.h"

namespace updtool {
namespace {

using namespace std::string_literals;
using testing::FakeTkStat;
using testing::ToolRig;
using E = Element;

constexpr std::int32_t kFailure = static_cast<std::int32_t>(0x80000000u);

// A data file as the pre-flight read it, fill included.
LoadedFile Loaded(const std::string& bytes) {
  LoadedFile f;
  f.outcome = LoadedFile::Outcome::kLoaded;
  f.data.assign(bytes.begin(), bytes.end());
  return f;
}

// The values the bar took, in order.
std::vector<std::string> Bar(const testing::FakeWindow& w) {
  std::vector<std::string> bar;
  for (const auto& line : w.log) {
    if (line.rfind("progress", 0) == 0) bar.push_back(line.substr(9));
  }
  return bar;
}

bool Logged(const testing::FakeWindow& w, const std::string& line) {
  return std::find(w.log.begin(), w.log.end(), line) != w.log.end();
}

// The rows of a whole update that bear these record names, in this order.
std::vector<const PlanRow*> Rows(std::initializer_list<std::string_view> names) {
  std::vector<const PlanRow*> rows;
  for (std::string_view name : names) {
    for (const PlanRow* row : RowsOf({})) {
      if (row->name == name) rows.push_back(row);
    }
  }
  return rows;
}

// The firmware transfer: the plan's rows from the update mode to the
// version read back, with `image` as the pre-flight read it. True when
// every one was done.
bool TransferFirmware(ToolRig& r, const LoadedFile& image) {
  PlanRunner plan(r.ctx, r.form.PposAdjust(), {});
  plan.Files().firmware = image;
  const bool done =
      plan.Run(Rows({kStepRewriteMode, kStepFirmwareTransmit, kStepRestart, kStepFirmwareVersion}))
          .done;
  if (done) plan.Finish();
  return done;
}

// One table's row of the plan, or both tables' in one run.
struct Tables {
  explicit Tables(ToolRig& r) : plan(r.ctx, r.form.PposAdjust(), {}) {}
  bool Run(ColorTable table, const LoadedFile& data) {
    const bool first = table == ColorTable::kFirst;
    (first ? plan.Files().table300 : plan.Files().table600) = data;
    return plan.Run(Rows({first ? kStepColorTable1 : kStepColorTable2})).done;
  }
  PlanRunner plan;
};

// What START leaves on the window before a transfer: every pair pending,
// the expected values in their labels, both buttons disabled.
void AsAfterStartup(ToolRig& r) {
  r.state.port = 1;
  UpdateView& view = r.ctx.view;
  for (std::size_t i = 0; i < kStepCount; ++i) {
    view.SetStep(static_cast<Step>(i), StepState::kPending);
  }
  view.ChangeFirmware([](FirmwareRow& row) { row.release = u"HR70  1.30"; });
  view.ChangeTable(ColorTable::kFirst, [](TableRow& row) {
    row.version = u"HR70_300_0130.MTD";
    row.checksum = u"FC36";
  });
  view.ChangeTable(ColorTable::kSecond, [](TableRow& row) {
    row.version = u"HR70_600_0130.MTD";
    row.checksum = u"8D66";
  });
  // START has disabled both buttons.
  view.SetButton(Button::kStart, false);
  view.SetButton(Button::kEnd, false);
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
  ScriptFirmware({0x10001});
  EXPECT_TRUE(TransferFirmware(rig, Loaded(std::string(64, 'F'))));

  EXPECT_EQ(api.Entries(),
            (std::vector<std::string>{"RnSetFirmwUpdateMode", "RnGetStatus", "RnGetStatus",
                                      "RnSetFirmwDataWrite", "RnGetStatus", "RnGetVersion"}));
  EXPECT_EQ(api.calls[3].data, std::string(64, 'F'));
  EXPECT_EQ(Waits(), (std::vector<std::uint32_t>{1000, 1000, 1000, 13000, 2000}));

  EXPECT_EQ((*this)[E::Text1].caption, u"HR70  1.30");
  EXPECT_EQ((*this)[E::Text1].color, kBlue);
  for (auto [blank, mark] : {std::pair{E::Picture1, E::Picture2},
                             {E::Picture7, E::Picture8},
                             {E::Picture9, E::Picture10},
                             {E::Picture11, E::Picture12}}) {
    EXPECT_FALSE((*this)[blank].visible) << Name(blank);
    EXPECT_TRUE((*this)[mark].visible) << Name(mark);
  }
  for (Element l : {E::Label13, E::Label14, E::Label15}) {
    EXPECT_FALSE((*this)[l].bold) << Name(l);
  }
  EXPECT_EQ(Bar(rig.window), (std::vector<std::string>{"30", "40", "60", "80"}));
  EXPECT_EQ((*this)[E::Text5].caption, u"");
  EXPECT_FALSE(rig.ctx.view.Model().buttons.end);
}

// Each step that fails stops the transfer there: its label stays bold, it
// gets no check mark, the message line names it in red, END is enabled,
// and nothing more is sent.
TEST_F(TransferTest, FirstFailedStepStopsTheTransfer) {
  const std::vector<std::int32_t> rewrite(60, 0x10001);
  struct Case {
    const char* name;
    std::vector<std::int32_t> statuses;
    std::int32_t writeResult;
    testing::FakeAnswer version;
    const char16_t* message;
    Element boldLabel;
    std::int32_t progress;
    const char* lastEntry;
  };
  const Case cases[] = {
      {"no rewrite mode", rewrite, 1, {}, kRewriteModeErrorMessage, E::Label13, 0, "RnGetStatus"},
      {"image refused",
       {0x100001},
       0,
       {},
       kTransmitErrorMessage,
       E::Label14,
       30,
       "RnSetFirmwDataWrite"},
      {"header piece failed",
       {0x100001},
       -1,
       {},
       kTransmitErrorMessage,
       E::Label14,
       30,
       "RnSetFirmwDataWrite"},
      {"old version",
       {0x100001, 0x10001},
       1,
       {10, "HR70  1.20\r"},
       kVersionErrorMessage,
       E::Label15,
       60,
       "RnGetVersion"},
      {"version in lower case",
       {0x100001, 0x10001},
       1,
       {10, "hr70  1.30\r"},
       kVersionErrorMessage,
       E::Label15,
       60,
       "RnGetVersion"},
      {"version cut short",
       {0x100001, 0x10001},
       1,
       {4, "HR70\r"},
       kVersionErrorMessage,
       E::Label15,
       60,
       "RnGetVersion"},
      {"version not read",
       {0x100001, 0x10001},
       1,
       {-1, ""},
       kVersionErrorMessage,
       E::Label15,
       60,
       "RnGetVersion"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTkStat a;
    a.Default("RnSetFirmwDataWrite", {c.writeResult, ""});
    for (auto s : c.statuses) a.Push("RnGetStatus", {s, ""});
    a.Push("RnGetVersion", c.version);
    ToolRig r(a);
    AsAfterStartup(r);
    EXPECT_FALSE(TransferFirmware(r, Loaded("IMAGE")));

    EXPECT_EQ(a.Entries().back(), c.lastEntry);
    EXPECT_EQ(r.window[E::Text5].caption, c.message);
    EXPECT_EQ(r.window[E::Text5].color, kRed);
    EXPECT_TRUE(r.window[E::Command2].enabled);
    EXPECT_TRUE(r.ctx.view.Model().buttons.end);
    EXPECT_TRUE(r.window[c.boldLabel].bold);
    EXPECT_EQ(r.window.progress, c.progress);
    EXPECT_FALSE(r.window[E::Picture2].visible);
    EXPECT_FALSE(r.window[E::Picture12].visible);  // step 4 is never claimed
    EXPECT_EQ(r.window[E::Picture10].visible, c.boldLabel == E::Label15);
    if (c.boldLabel == E::Label15) {
      EXPECT_EQ(r.window[E::Text1].color, kRed);
    }
    const auto& waits = r.clock.waits;
    EXPECT_EQ(std::count(waits.begin(), waits.end(), 13000u), c.boldLabel == E::Label15 ? 1 : 0);
  }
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
    FakeTkStat a;
    a.Default("RnSetFirmwDataWrite", {1, ""});
    ToolRig r(a);
    AsAfterStartup(r);
    a.Push("RnGetStatus", {0x100001, ""});
    for (auto s : c.codes) a.Push("RnGetStatus", {s, ""});
    a.Push("RnGetVersion", {10, "HR70  1.30\r"});
    EXPECT_TRUE(TransferFirmware(r, Loaded("IMAGE")));

    EXPECT_EQ(a.Count("RnGetStatus"), 1 + c.codes.size());
    EXPECT_EQ(a.Count("RnGetVersion"), 1u);
    EXPECT_EQ(Logged(r.window, "caption Text5 ** SYSTEM ERROR ** Turn off the Printer. "),
              c.systemError);
    EXPECT_EQ(Logged(r.window, "enable Command2"), c.systemError);
    // Once the printer is back, END is disabled again and the message line
    // cleared, before the version is read.
    EXPECT_EQ(r.window[E::Text5].caption, u"");
    EXPECT_EQ(r.window[E::Text5].color, kBlue);
    EXPECT_FALSE(r.window[E::Command2].enabled);
    EXPECT_FALSE(r.ctx.view.Model().buttons.end);
    EXPECT_EQ(r.window.progress, 80);
  }
}

TEST_F(TransferTest, PrinterThatDoesNotRestartIsReportedAndStillPolled) {
  api.Push("RnGetStatus", {0x100001, ""});
  for (int i = 0; i < 300; ++i) api.Push("RnGetStatus", {kFailure, ""});
  for (int i = 0; i < 10; ++i) api.Push("RnGetStatus", {i % 2 ? 0x20002 : kFailure, ""});
  api.Push("RnGetStatus", {0x10001, ""});
  api.Push("RnGetVersion", {10, "HR70  1.30\r"});
  int refreshesAtLimit = -1;
  Text messageBeforeReady;
  rig.window.AtRefresh(
      [&](const testing::FakeWindow& w) {
        if (refreshesAtLimit < 0 && w[E::Text5].caption != u"") refreshesAtLimit = w.refreshes;
        if (w[E::Text5].caption != u"") messageBeforeReady = w[E::Text5].caption;
        return false;
      },
      std::nullopt);
  EXPECT_TRUE(TransferFirmware(rig, Loaded("IMAGE")));

  // 300 polls of 2 s make the 10 minutes; polling went on to the ready code,
  // and a system-error code did not replace the message meanwhile.
  EXPECT_EQ(api.Count("RnGetStatus"), 312u);
  EXPECT_EQ(messageBeforeReady, kNoRestartMessage);
  EXPECT_FALSE(Logged(rig.window, "caption Text5 ** SYSTEM ERROR ** Turn off the Printer. "));
  // Every later poll refreshes, so END can be pressed: ten more polls, the
  // cleared message line, then step 4.
  EXPECT_EQ(rig.window.refreshes - refreshesAtLimit, 10 + 1 + 1);
  EXPECT_EQ(rig.window[E::Text5].caption, u"");
  EXPECT_FALSE(rig.window[E::Command2].enabled);
  EXPECT_EQ(rig.window[E::Text1].color, kBlue);
}

TEST_F(TransferTest, ColourDataTables) {
  api.Push("RnGetColorDataVersion", {17, "HR70_300_0130.MTD"});
  api.Push("RnGetColorDataChecksum", {4, "FC36\r"});
  api.Push("RnGetColorDataVersion", {17, "HR70_600_0130.MTD"});
  api.Push("RnGetColorDataChecksum", {4, "8D66\r"});

  Tables tables(rig);
  EXPECT_TRUE(tables.Run(ColorTable::kFirst, Loaded("0123456789\0\0"s)));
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

  // The caller says which table it writes: a first table whose version
  // happened to read back as the second file's name does not make the
  // second call clear the tables again.
  rig.ctx.view.ChangeTable(ColorTable::kFirst,
                           [](TableRow& row) { row.version = u"HR70_600_0130.MTD"; });
  api.calls.clear();
  EXPECT_TRUE(tables.Run(ColorTable::kSecond, Loaded("abcdefghijkl")));
  tables.plan.Finish();
  EXPECT_EQ(api.Entries(),
            (std::vector<std::string>{"RnSetColorDataVersion", "RnSetColorDataWrite",
                                      "RnGetColorDataVersion", "RnGetColorDataChecksum"}));
  EXPECT_EQ(api.calls[0].data, "HR70_600_0130.MTD"s + std::string(15, '\0'));
  EXPECT_EQ(Waits(), std::vector<std::uint32_t>{5000});
  EXPECT_EQ(api.calls[1].data, "abcdefghijkl");
  EXPECT_EQ(rig.window.progress, 100);
  EXPECT_EQ(rig.window[E::Label18].color, kBlue);
  EXPECT_TRUE(rig.window[E::Picture15].visible);
  EXPECT_FALSE(rig.window[E::Picture16].visible);
  EXPECT_TRUE(rig.window[E::Picture14].visible);
  EXPECT_FALSE(rig.window[E::Label16].bold);
  EXPECT_EQ(rig.window[E::Text5].caption, u"");
}

// A table counts as written only when its version and its checksum both
// read back whole; otherwise the update stops with red values.
TEST_F(TransferTest, ColourReadBackChecks) {
  struct Case {
    const char* name;
    testing::FakeAnswer version, checksum;
    Text versionShown;
    bool versionRed;
    Text sumShown;
    bool sumBlue;
  };
  const Case cases[] = {
      {"match",
       {17, "HR70_300_0130.MTD"},
       {4, "FC36\r"},
       u"HR70_300_0130.MTD",
       false,
       u"FC36",
       true},
      {"trailing spaces",
       {19, "HR70_300_0130.MTD  "},
       {4, "FC36\r"},
       u"HR70_300_0130.MTD  ",
       false,
       u"FC36",
       true},
      {"count 6",
       {17, "HR70_300_0130.MTD"},
       {6, "FC36XYZ"},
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
      {"short version", {4, "HR70"}, {4, "FC36\r"}, u"HR70", true, u"FC36", true},
      {"empty version", {0, ""}, {4, "FC36\r"}, u"", true, u"FC36", true},
      {"failed version", {-1, ""}, {4, "FC36\r"}, u"", true, u"FC36", true},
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
    a.Push("RnGetColorDataVersion", c.version);
    a.Push("RnGetColorDataChecksum", c.checksum);
    const bool confirmed = !c.versionRed && c.sumBlue;
    EXPECT_EQ(Tables(r).Run(ColorTable::kFirst, Loaded("DATA")), confirmed);
    EXPECT_EQ(r.window[E::Label5].caption, c.versionShown);
    EXPECT_EQ(r.window[E::Label5].color, c.versionRed ? kRed : kBlack);
    EXPECT_EQ(r.window[E::Label6].caption, c.sumShown);
    EXPECT_EQ(r.window[E::Label6].color, c.sumBlue ? kBlue : kRed);
    EXPECT_EQ(r.window[E::Picture4].visible, confirmed);
    // The bar is at the colour data's start when the table begins.
    EXPECT_EQ(r.window.progress, confirmed ? 90 : 80);
    EXPECT_EQ(r.window[E::Text5].caption, confirmed ? u"" : kColorDataErrorMessage);
    EXPECT_EQ(r.window[E::Command2].enabled, !confirmed);
  }
}

}  // namespace
}  // namespace updtool
