// The inspection of a printer, which UpdTool's start-up shows and tkstat's
// check reports, and the one rule for a port the library's table takes.
#include "shell/inspection.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "shell/port_lookup.h"
#include "tool_rig.h"

namespace updtool {
namespace {

using testing::EmulatedTool;

// The printer as a whole update leaves it.
void Updated(sim::Scenario& s) {
  s.initial.firmwareVersion = "HR70  1.30";
  s.initial.tables = {{"HR70_300_0130.MTD", testing::SampleFiles().mtd300},
                      {"HR70_600_0130.MTD", testing::SampleFiles().mtd600}};
  s.initial.currentTable = "HR70_600_0130.MTD";
}

TEST(Inspection, OneFindingForStartupAndAfter) {
  struct Case {
    const char* name;
    std::function<void(sim::Scenario&)> scenario;
    Finding finding;
    MessageKind startup;  // the message line start-up shows for it
    bool colorDataRead;
  };
  const Case cases[] = {
      {"current", Updated, Finding::kCurrent, MessageKind::kUpToDate, true},
      {"tables not written", [](sim::Scenario& s) { s.initial.firmwareVersion = "HR70  1.30"; },
       Finding::kColorDataDue, MessageKind::kColorDataDue, true},
      {"tables read back wrong",
       [](sim::Scenario& s) {
         Updated(s);
         s.checksumOverride = "0BAD";
       },
       Finding::kColorDataDue, MessageKind::kColorDataDue, true},
      {"older firmware", [](sim::Scenario&) {}, Finding::kUpdateDue, MessageKind::kUpdateDue,
       false},
      {"boot loader", [](sim::Scenario& s) { s.initial.bootLoader = 1; }, Finding::kUpdateDue,
       MessageKind::kUpdateDue, false},
      {"newer firmware", [](sim::Scenario& s) { s.initial.firmwareVersion = "HR70  1.40"; },
       Finding::kNewer, MessageKind::kNewerFirmware, false},
      {"another model", [](sim::Scenario& s) { s.initial.firmwareVersion = "HR30  1.05"; },
       Finding::kOtherModel, MessageKind::kModelError, false},
      {"printer error", [](sim::Scenario& s) { s.initial.idleStatus = 2000; },
       Finding::kPrinterError, MessageKind::kPrinterError, false},
      {"asks for media", [](sim::Scenario& s) { s.initial.idleStatus = 1200; },
       Finding::kPrinterError, MessageKind::kMedia, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::Scenario s;
    c.scenario(s);
    EmulatedTool t(s);
    testing::Install(t);
    t.rig.form.Load();
    ASSERT_FALSE(t.rig.form.Ended());
    EXPECT_EQ(t.rig.form.Found().finding, c.finding);
    EXPECT_EQ(t.rig.form.Model().message, c.startup);

    // Read again on the same port, as tkstat's check does: the same finding
    // from the same facts, and nothing written on the way.
    const std::size_t sent = t.printer.Transcript().size();
    const Inspection again = InspectPrinter(t.rig.ctx.printer, t.rig.ctx.constants);
    EXPECT_EQ(again.finding, c.finding);
    EXPECT_EQ(again.colorData.version.Ok(), c.colorDataRead);
    EXPECT_EQ(again.FirmwareText(), t.rig.form.Found().FirmwareText());
    const std::size_t exchanges =
        (c.finding == Finding::kPrinterError ? 1 : 2) + (c.colorDataRead ? 2 : 0);
    EXPECT_EQ(t.printer.Transcript().size() - sent, exchanges);
  }
}

// What tkstat lets through to registration is exactly what the library's
// port table takes: the rule is the library's own limit, not a copy.
TEST(PortRule, TheLibrarysTableDecides) {
  for (const std::size_t units : {1u, 18u, 19u, 20u, 63u}) {
    SCOPED_TRACE(units);
    const std::string port(units, 'P');
    EmulatedTool t;
    t.rig.spooler.printers = {testing::Usable("HR70", port)};
    const PortLookup lookup = LookUpRegistrablePort(t.rig.spooler, u"HR70");
    const bool registered = t.api.RnInitialize(Widen(port).c_str()) > 0;
    EXPECT_EQ(FitsPortTable(Widen(port)), registered);
    EXPECT_EQ(lookup.problem == PortProblem::kNone, registered);
    if (!registered) {
      EXPECT_EQ(lookup.problem, PortProblem::kPortNameTooLong);
      EXPECT_TRUE(lookup.port.empty());
    }
    // UpdTool's own lookup keeps its course: the name whole, for the
    // library to refuse, up to the port area's size.
    EXPECT_EQ(GetRnPort(t.rig.spooler, u"HR70").size(), units);
  }
}

}  // namespace
}  // namespace updtool
