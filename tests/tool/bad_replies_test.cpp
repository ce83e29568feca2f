// Start-up reading replies that break the printer's rules, through the
// library core: what the window then shows must stay within the reply and
// never claim more than the printer said.
#include <gtest/gtest.h>

#include <string>

#include "native/direct_tkstat.h"
#include "scripted_monitor.h"
#include "state/text.h"
#include "tool_rig.h"

namespace updtool {
namespace {

using tkstat::testing::FramedReply;
using tkstat::testing::ScriptedMonitor;

constexpr MessageKind kReady = MessageKind::kUpdateDue;
constexpr MessageKind kPrinterError = MessageKind::kPrinterError;

TEST(BadReplies, StartupShowsOnlyWhatThePrinterSaid) {
  struct Case {
    const char* name;
    std::string status;   // raw reply bytes
    std::string version;  // raw reply bytes; unused when the status is refused
    MessageKind message;
    Text shown;  // the printer's version as the firmware row shows it
  };
  const std::string longest = "HR70  " + std::string(4082, 'V');
  const Case cases[] = {
      {"unknown update-mode number", FramedReply("FU9\r"), "", kPrinterError, u""},
      {"negative status", FramedReply("-1\r"), "", kPrinterError, u""},
      {"length prefix of letters", "ABCDEFGH0\r", "", kPrinterError, u""},
      {"declared beyond what arrived", "000001000\r", FramedReply("HR70  1.20\r"), kReady,
       u"HR70  1.20"},
      {"4,088-byte version without CR", FramedReply("0\r"), FramedReply(longest), kReady,
       Widen(longest.substr(0, 4087))},
      {"version without CR", FramedReply("0\r"), FramedReply("HR70  1.30"), kReady, u"HR70  1.3"},
      {"version of letters for a length", FramedReply("0\r"), "0000000AHR70  1.30\r", kReady, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedMonitor monitor;
    monitor.Push({1, c.status, -1});
    monitor.Push({1, c.version, -1});
    DirectTkStat api(monitor);
    testing::ToolRig rig(api);
    rig.spooler.printers = {testing::Usable("HR70", "USB001")};
    rig.form.Load();
    const UpdateModel& m = rig.Model();
    EXPECT_EQ(m.message, c.message);
    EXPECT_EQ(m.firmware.printer, c.shown);
    // Nothing that was not the expected version is ever shown as it.
    EXPECT_FALSE(m.firmware.done);
    if (c.message == kReady) {
      EXPECT_EQ(m.firmware.printerTone, Tone::kBad);
    }
  }
}

}  // namespace
}  // namespace updtool
