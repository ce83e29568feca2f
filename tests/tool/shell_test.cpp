#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "messages.h"
#include "shell/port_lookup.h"
#include "state/text.h"
#include "tool_rig.h"

namespace updtool {
namespace {

using testing::FakeSpooler;
using testing::FakeTkStat;
using testing::ToolRig;
using testing::Usable;
using M = MessageKind;

constexpr std::uint32_t kOffline = kPrinterAttributeWorkOffline;
constexpr std::uint32_t kBidi = kPrinterAttributeEnableBidi;

TEST(GetRnPort, UsableOnlyWithBidiOnAndOfflineOff) {
  struct Case {
    const char* name;
    testing::FakePrinter printer;
    std::string answer;
  };
  const Case cases[] = {
      {"bidi", {"P", kBidi, "USB001"}, "USB001"},
      {"bidi and other bits", {"P", kBidi | 0x4, "USB001"}, "USB001"},
      {"offline too", {"P", kBidi | kOffline, "USB001"}, ""},
      {"neither", {"P", 0, "USB001"}, ""},
      {"offline only", {"P", kOffline, "USB001"}, ""},
      {"empty port", {"P", kBidi, ""}, ""},
      {"63 characters", {"P", kBidi, std::string(63, 'p')}, std::string(63, 'p')},
      {"64 characters", {"P", kBidi, std::string(64, 'p')}, ""},
      {"size 0", {"P", kBidi, "USB001", true, 0}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSpooler spooler;
    spooler.printers = {c.printer};
    EXPECT_EQ(Narrow(GetRnPort(spooler, u"P")), c.answer);
    EXPECT_EQ(spooler.calls.front(), "open P");
    EXPECT_EQ(spooler.calls.back(), "close 1");
    EXPECT_EQ(spooler.calls.size(), c.printer.infoSize == 0 ? 3u : 4u);
  }

  FakeSpooler spooler;
  spooler.printers = {{"P", kBidi, "USB001", false}};
  EXPECT_EQ(GetRnPort(spooler, u"P"), u"");  // cannot be opened: nothing to close
  EXPECT_EQ(spooler.calls, std::vector<std::string>{"open P"});
}

class StartupTest : public ::testing::Test {
 protected:
  StartupTest() {
    rig.spooler.printers = {Usable("HR70 Printer", "USB001")};
    api.Default("RnInitialize", {1, ""});
    api.Default("RnGetStatus", {0x10001, ""});
    api.Default("RnGetVersion", {10, "HR70  1.20\r"});
  }
  FakeTkStat api;
  ToolRig rig{api};
};

TEST_F(StartupTest, InitialDisplayAndReadyState) {
  rig.form.Load();
  const UpdateModel& m = rig.Model();
  EXPECT_FALSE(rig.form.Ended());
  EXPECT_EQ(m.title, u"HR70 Version Up Tool");
  EXPECT_EQ(m.firmware.release, u"HR70  1.30");
  EXPECT_EQ(m.tables[0].version, u"HR70_300_0130.MTD");
  EXPECT_EQ(m.tables[1].version, u"HR70_600_0130.MTD");
  EXPECT_EQ(m.tables[0].checksum, u"FC36");
  EXPECT_EQ(m.tables[1].checksum, u"8D66");
  // The release's checksums, not yet read back.
  EXPECT_FALSE(m.tables[0].checksumRead);
  EXPECT_FALSE(m.tables[1].checksumRead);
  EXPECT_TRUE(testing::Marked(m).empty());

  EXPECT_EQ(m.firmware.printer, u"HR70  1.20");
  EXPECT_EQ(m.firmware.printerTone, Tone::kBad);
  EXPECT_EQ(m.message, M::kUpdateDue);
  EXPECT_TRUE(m.buttons.start);
  EXPECT_FALSE(m.buttons.end);
  EXPECT_EQ(rig.state.port, 1);
  EXPECT_EQ(rig.state.PrinterCount, 1);
  EXPECT_FALSE(rig.state.ppos_set);
  EXPECT_EQ(api.Entries(),
            (std::vector<std::string>{"RnInitialize", "RnGetStatus", "RnGetVersion"}));
  EXPECT_EQ(api.calls[0].data, "USB001");
  EXPECT_EQ(rig.window.dialogShowings, 0);
  EXPECT_EQ(rig.window.refreshes, 1);
  EXPECT_EQ(rig.window.log.back(), "enable Command1");  // only after the refresh
}

TEST_F(StartupTest, EndStates) {
  constexpr M update = M::kUpdateDue;
  constexpr M upToDate = M::kUpToDate;
  constexpr M error = M::kPrinterError;
  constexpr M media = M::kMedia;
  constexpr M colorData = M::kColorDataDue;
  struct Case {
    std::int32_t status;
    std::string version;
    MessageKind message;
    // The colour data read back when the firmware is current.
    testing::FakeAnswer tableVersion{17, "HR70_600_0130.MTD"};
    testing::FakeAnswer tableChecksum{4, "8D66\r"};
  };
  const Case cases[] = {
      {0x10001, "HR70  1.20\r", update},
      {0x10008, "HR70  1.20\r", update},
      {0x20001, "HR70  1.20\r", update},
      {0x100001, "HR70  1.20\r", update},
      {0x10001, "HR70  1.30\r", upToDate},
      {0x10001, "HR70  1.30   \r", upToDate},
      {0x10001, "  HR70  1.30\r", upToDate},
      {0x10001, "HR70  1.30\r", upToDate, {19, " HR70_600_0130.MTD "}, {5, "8D66 \r"}},
      // The firmware is current, its tables are not: the colour data is due.
      {0x10001, "HR70  1.30\r", colorData, {0, ""}, {4, "FFFF\r"}},
      {0x10001, "HR70  1.30\r", colorData, {17, "HR70_300_0130.MTD"}, {4, "FC36\r"}},
      {0x10001, "HR70  1.30\r", colorData, {17, "HR70_600_0130.MTD"}, {4, "FC36\r"}},
      {0x10001, "HR70  1.30\r", colorData, {17, "HR70_600_0130.MTD"}, {-1, ""}},
      {0x10001, "HR70  1.30\r", colorData, {-1, ""}, {4, "8D66\r"}},
      {0x10001, "HR70  1.30\r", colorData, {16, "HR70_600_0130.MT"}, {4, "8D66\r"}},
      {0x10001, "HR70  1.30\r", colorData, {17, "HR70_600_0130.MTD"}, {3, "8D6\r"}},
      {0x10001, "hr70  1.30\r", update},
      {0x10001, "HR70 1.30\r", update},
      {0x10001, "", update},  // the version could not be read
      {0x100002, "", error},
      {0x10002, "", error},
      {static_cast<std::int32_t>(0x80000000u), "", error},
      {0x10010, "", media},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + " " + c.version);
    FakeTkStat a;
    a.Default("RnInitialize", {1, ""});
    a.Push("RnGetStatus", {c.status, ""});
    a.Push("RnGetVersion",
           {c.version.empty() ? -1 : static_cast<std::int32_t>(c.version.size()) - 1, c.version});
    a.Push("RnGetColorDataVersion", c.tableVersion);
    a.Push("RnGetColorDataChecksum", c.tableChecksum);
    ToolRig r(a);
    r.spooler.printers = {Usable("P", "USB001")};
    r.form.Load();
    const UpdateModel& m = r.Model();
    const bool startOffered = c.message == update || c.message == colorData;
    const bool firmwareCurrent = c.message == upToDate || c.message == colorData;
    EXPECT_FALSE(r.form.Ended());
    EXPECT_EQ(m.message, c.message);
    EXPECT_EQ(m.buttons.start, startOffered);
    EXPECT_EQ(m.buttons.end, !startOffered);
    EXPECT_EQ(m.firmware.done, firmwareCurrent);
    EXPECT_EQ(MessageTone(m.message),
              c.message == error || c.message == media ? Tone::kBad : Tone::kGood);
    EXPECT_EQ(a.Count("RnGetVersion"), c.message == error || c.message == media ? 0u : 1u);
    // The tables are asked about only when the firmware is current, and
    // what they say changes nothing on the window but the end state.
    EXPECT_EQ(a.Count("RnGetColorDataVersion"), firmwareCurrent ? 1u : 0u);
    EXPECT_EQ(a.Count("RnGetColorDataChecksum"), firmwareCurrent ? 1u : 0u);
    EXPECT_EQ(m.tables[1].version, u"HR70_600_0130.MTD");
    EXPECT_EQ(m.tables[1].checksum, u"8D66");
    EXPECT_FALSE(m.tables[1].checksumRead);
    EXPECT_EQ(m.firmware.printerTone, c.message == update ? Tone::kBad : Tone::kPlain);
  }
}

TEST_F(StartupTest, NoUsablePrinter) {
  // Offline, and without bidirectional support: neither is usable.
  rig.spooler.printers = {{"A", kBidi | kOffline, "USB001"}, {"B", 0, "USB002"}};
  rig.window.Answer(MessageAnswer::kAbort);
  rig.form.Load();
  EXPECT_TRUE(rig.form.Ended());
  EXPECT_EQ(rig.window.messages, std::vector<Text>{Text(testing::kNoPrinter.Utf16())});
  EXPECT_TRUE(api.calls.empty());

  // Retry: the printer switched on meanwhile is found; only that pass counts.
  FakeTkStat a;
  a.Default("RnInitialize", {1, ""});
  a.Default("RnGetStatus", {0x10001, ""});
  ToolRig r(a);
  r.spooler.beforeList = [&](int pass) {
    // Switched on after the first pass.
    r.spooler.printers = {{"A", kOffline, "USB001"}};
    if (pass > 0) r.spooler.printers = {Usable("A", "USB001"), Usable("B", "USB002")};
  };
  r.window.Answer(MessageAnswer::kRetry);
  r.window.ChooseInDialog(1);
  r.form.Load();
  EXPECT_EQ(r.window.messages.size(), 1u);
  EXPECT_EQ(r.state.PrinterCount, 2);
  EXPECT_EQ(a.calls[0].data, "USB002");

  // Ignore: no port is registered; the status is asked with handle 0.
  FakeTkStat b;
  b.Default("RnGetStatus", {static_cast<std::int32_t>(0x80000000u), ""});
  ToolRig i(b);
  i.window.Answer(MessageAnswer::kIgnore);
  i.form.Load();
  EXPECT_EQ(b.Entries(), std::vector<std::string>{"RnGetStatus"});
  EXPECT_EQ(b.calls[0].port, 0);
  EXPECT_EQ(i.Model().message, M::kPrinterError);
  EXPECT_TRUE(i.Model().buttons.end);
}

TEST_F(StartupTest, SeveralPrintersAreChosenInTheDialog) {
  rig.spooler.printers = {Usable("One", "USB001"),
                          {"Offline", kBidi | kOffline, "USB009"},
                          Usable("Two", "USB002"),
                          Usable("Three", "USB003")};
  rig.window.ChooseInDialog(2);
  rig.form.Load();
  EXPECT_EQ(rig.window.comboItems, (std::vector<Text>{u"One", u"Two", u"Three"}));
  EXPECT_NE(std::find(rig.window.log.begin(), rig.window.log.end(), "combo select 0"),
            rig.window.log.end());
  EXPECT_EQ(rig.state.PrinterIndex, 2);
  EXPECT_EQ(api.calls[0].data, "USB003");

  // Closed without OK: the first usable printer.
  FakeTkStat a;
  a.Default("RnInitialize", {1, ""});
  ToolRig r(a);
  r.spooler.printers = {Usable("One", "USB001"), Usable("Two", "USB002")};
  r.window.ChooseInDialog(std::nullopt);
  r.form.Load();
  EXPECT_EQ(r.state.PrinterIndex, 0);
  EXPECT_EQ(a.calls[0].data, "USB001");
}

TEST_F(StartupTest, TwelfthPrinterIsIgnored) {
  rig.spooler.printers.clear();
  for (int i = 0; i < 12; ++i) {
    rig.spooler.printers.push_back(Usable("P" + std::to_string(i), "USB" + std::to_string(i)));
  }
  rig.window.ChooseInDialog(10);
  rig.form.Load();
  EXPECT_EQ(rig.state.PrinterCount, 11);
  EXPECT_EQ(rig.window.comboItems.size(), 11u);
  EXPECT_EQ(api.calls[0].data, "USB10");
}

TEST_F(StartupTest, NegativePortHandleEndsTheProgram) {
  api.Default("RnInitialize", {-1, ""});
  rig.form.Load();
  EXPECT_TRUE(rig.form.Ended());
  EXPECT_EQ(rig.window.messages, std::vector<Text>{Text(testing::kRegisterError.Utf16())});
  EXPECT_EQ(api.Entries(), std::vector<std::string>{"RnInitialize"});
  rig.form.Click(Button::kStart);  // nothing runs any more, even called directly
  EXPECT_EQ(api.calls.size(), 1u);
}

TEST_F(StartupTest, GateRunsOnlyForTheHr30Target) {
  for (const bool hr30 : {false, true}) {
    SCOPED_TRACE(hr30);
    ToolConstants k;
    if (hr30) k.targetModel = u"HR30";
    FakeTkStat a;
    a.Default("RnInitialize", {1, ""});
    a.Default("RnGetStatus", {0x10001, ""});
    a.Default("RnGetVersion", {10, "HR30  1.01\r"});
    a.Default("RnGetSerialNo", {12, "HR7X00000001\r"});
    ToolRig r(a, k);
    r.spooler.printers = {Usable("P", "USB001")};
    r.form.Load();
    EXPECT_EQ(a.Count("RnGetSerialNo"), hr30 ? 1u : 0u);
    EXPECT_EQ(r.state.ppos_set, hr30);
    EXPECT_EQ(r.Model().title, hr30 ? u"HR30 Version Up Tool" : u"HR70 Version Up Tool");
  }
}

TEST_F(StartupTest, EndAndCloseEndTheProgramWithoutALibraryCall) {
  for (const bool useEnd : {true, false}) {
    FakeTkStat a;
    a.Default("RnInitialize", {1, ""});
    a.Default("RnGetStatus", {0x10001, ""});
    a.Default("RnGetVersion", {10, "HR70  1.30\r"});
    a.Default("RnGetColorDataVersion", {17, "HR70_600_0130.MTD"});
    a.Default("RnGetColorDataChecksum", {4, "8D66\r"});
    ToolRig r(a);
    r.spooler.printers = {Usable("P", "USB001")};
    r.form.Load();
    const auto calls = a.calls.size();
    if (useEnd) {
      r.PressEnd();
    } else {
      r.form.CloseCommand();
    }
    EXPECT_TRUE(r.form.Ended());
    EXPECT_TRUE(r.window.ended);
    EXPECT_EQ(a.calls.size(), calls);
  }
}

}  // namespace
}  // namespace updtool
