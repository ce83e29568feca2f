// The events UpdTool writes: one for each outcome, as it becomes final,
// after "update started" where START ran; and the message file that gives
// each its sentence.
#include "state/event_log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "messages.h"
#include "state/text.h"
#include "tool_rig.h"

namespace updtool {
namespace {

using testing::EmulatedTool;

// Converts the field's text to UTF-8 so that the expectations can be written as narrow string
// literals.
std::string Field(const Event& e, EventField f) {
  return ToUtf8(e[f]);
}

TEST(Events, EachOutcomeOfUpdToolWritesItsEvent) {
  struct Case {
    const char* name;
    // Edits both the printer scenario and the tool constants before the tool is built from them.
    std::function<void(sim::Scenario&, ToolConstants&)> scenario;
    // What the user does after start-up.
    std::function<void(EmulatedTool&)> run;
    // The complete sequence of events expected, in order. The field checks below look only at the
    // last of them.
    std::vector<EventId> ids;
    std::vector<std::pair<EventField, std::string>> fields;  // of the last event
  };
  // Keeps the default scenario, in which the printer starts with older firmware and the update
  // succeeds.
  const auto same = [](sim::Scenario&, ToolConstants&) {};
  const auto start = [](EmulatedTool& t) { t.rig.PressStart(); };
  // Closes the program without pressing START, so only the event for the start-up outcome is
  // expected.
  const auto close = [](EmulatedTool& t) { t.rig.form.CloseCommand(); };
  const Case cases[] = {
      {"done, then closed",
       same,
       [](EmulatedTool& t) {
         t.rig.PressStart();
         t.rig.PressEnd();
       },
       {EventId::kUpdateStarted, EventId::kUpdateDone},
       {{EventField::kProgram, "UpdTool"},
        {EventField::kPrinter, "HR70"},
        {EventField::kPort, "USB001"},
        {EventField::kSerialNumber, "HR7075000123"},
        {EventField::kFirmwareBefore, "HR70  1.20"},
        {EventField::kFirmwareAfter, "HR70  1.30"},
        {EventField::kTable1, "HR70_300_0130.MTD FC36"},
        {EventField::kFailedStep, "-"},
        {EventField::kMessage, std::string(testing::kComplete.Utf8())}}},
      {"ended midway by the close command",
       [](sim::Scenario& s, ToolConstants&) { s.systemErrorPolls = 3; },
       [](EmulatedTool& t) {
         // The printer reports a system error for three polls. The refresh hook waits for the
         // model to show kSystemError after START, and the "-" fields show that no firmware or
         // first table was recorded.
         t.rig.AtRefresh(
             [](const UpdateModel& m) { return m.message == MessageKind::kSystemError; },
             std::nullopt);
         t.rig.PressStart();
       },
       {EventId::kUpdateStarted, EventId::kEndedMidway},
       {{EventField::kFirmwareAfter, "-"}, {EventField::kTable1, "-"}}},
      {"stopped",
       [](sim::Scenario& s, ToolConstants&) { s.failCommand = "FLASH_PROGRAM"; },
       start,
       {EventId::kUpdateStarted, EventId::kStopped},
       {{EventField::kFailedStep, "firmware_transmit"},
        {EventField::kMessage, std::string(testing::kTransmitError.Utf8())}}},
      {"another model, closed",
       [](sim::Scenario& s, ToolConstants&) { s.initial.firmwareVersion = "HR30  1.05"; },
       close,
       {EventId::kOtherModel},
       {{EventField::kFirmwareBefore, "HR30  1.05"}, {EventField::kSerialNumber, "-"}}},
      {"newer, closed without START",
       [](sim::Scenario& s, ToolConstants&) { s.initial.firmwareVersion = "HR70  1.40"; },
       close,
       {EventId::kNewerKept},
       {{EventField::kFirmwareBefore, "HR70  1.40"}}},
      {"newer, taken back",
       [](sim::Scenario& s, ToolConstants&) { s.initial.firmwareVersion = "HR70  1.40"; },
       [](EmulatedTool& t) {
         // Answers Yes to the box shown at start-up for newer firmware, so 1.40 is rewritten to
         // the tool's 1.30 and the run ends as a normal update.
         t.rig.window.Answer(MessageAnswer::kYes);
         t.rig.PressStart();
         t.rig.PressEnd();
       },
       {EventId::kUpdateStarted, EventId::kUpdateDone},
       {{EventField::kFirmwareBefore, "HR70  1.40"}, {EventField::kFirmwareAfter, "HR70  1.30"}}},
      {"printer error at start-up",
       [](sim::Scenario& s, ToolConstants&) { s.statusSequence = {"2000\r"}; },
       close,
       {EventId::kPrinterError},
       {{EventField::kPort, "USB001"}}},
      {"print position not carried",
       [](sim::Scenario& s, ToolConstants& k) {
         s.initial.firmwareVersion = "HR30  1.01";
         s.initial.printPosAdjust = 12;
         // The failing PRINT_POS_ADJUST exchange leaves the stored adjustment unreadable, so the
         // firmware still reaches 1.30 but the final event reports that the print position was not
         // carried.
         s.failCommand = "PRINT_POS_ADJUST";
         k.targetModel = u"HR30";
         k.firmwareVersion = u"HR30  1.30";
       },
       start,
       {EventId::kUpdateStarted, EventId::kPrintPositionNotCarried},
       {{EventField::kFirmwareAfter, "HR30  1.30"},
        {EventField::kFailedStep, "print_position: the stored adjustment could not be read"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::Scenario s;
    ToolConstants k;
    // The case's edits must come first, because EmulatedTool is built from s and k.
    c.scenario(s, k);
    EmulatedTool t(s, k);
    testing::SampleFiles f;
    // The image is built from k's version, so the HR30 case sends an HR30 image instead of the
    // default one.
    f.firmware = testing::FirmwareImage(ToUtf8(k.firmwareVersion), 2000);
    testing::Install(t, f);
    t.rig.form.Load();
    c.run(t);
    EXPECT_EQ(t.rig.events.Ids(), c.ids);
    // A run with no events has nothing more to check, and its id list has already been compared.
    if (t.rig.events.events.empty()) continue;
    const Event& last = t.rig.events.events.back();
    // An event's type must be the one TypeOf gives for its id, the same pairing the message file's
    // severities are checked against.
    EXPECT_EQ(last.type, TypeOf(last.id));
    for (const auto& [field, value] : c.fields) {
      // The field number is printed counted from 1, so it matches the %n insertion numbers in the
      // message file.
      EXPECT_EQ(Field(last, field), value) << "field " << static_cast<int>(field) + 1;
    }
  }
}

TEST(Events, NoPrinterAndTheAbortedBox) {
  testing::FakeTkStat api;
  testing::ToolRig rig(api);
  // Abort answers the box shown when no printer is found, so start-up ends the program and writes
  // one warning event.
  rig.window.Answer(MessageAnswer::kAbort);
  rig.form.Load();
  ASSERT_TRUE(rig.form.Ended());
  ASSERT_EQ(rig.events.Ids(), std::vector<EventId>{EventId::kNoPrinter});
  EXPECT_EQ(Field(rig.events.events[0], EventField::kMessage), testing::kNoPrinter.Utf8());
  EXPECT_EQ(rig.events.events[0].type, EventType::kWarning);
}

// An event log that fails changes nothing the user sees or the history
// keeps.
TEST(Events, FailingEventLogChangesNothing) {
  EmulatedTool t;
  t.rig.events.failing = true;
  testing::Install(t);
  t.rig.form.Load();
  t.rig.PressStart();
  EXPECT_EQ(t.rig.Model().message, MessageKind::kComplete);
  EXPECT_TRUE(t.rig.Model().buttons.end);
  // Both the "update started" event and the "update done" event are still attempted while every
  // write fails.
  EXPECT_EQ(t.rig.events.attempts.size(), 2u);
  // A failed write puts no message box in front of the user.
  EXPECT_TRUE(t.rig.window.messages.empty());
}

// The message file has a message for each event, with the event's type as
// its severity, and every message names all eleven strings and no other.
TEST(Events, MessageFileMatchesTheEvents) {
  std::ifstream in(EVENTS_MC);
  ASSERT_TRUE(in) << EVENTS_MC;
  struct Message {
    std::string severity;
    std::string text;
  };
  std::map<unsigned, Message> messages;
  std::string line;
  unsigned id = 0;
  bool inText = false;
  // MessageId starts an entry, Severity fills it in, and Language starts its text. Text lines are
  // joined without newlines until a line holding only ".".
  while (std::getline(in, line)) {
    if (inText) {
      if (line == ".") {
        inText = false;
      } else {
        messages[id].text += line;
      }
    } else if (line.starts_with("MessageId=")) {
      // The prefix "MessageId=" is ten characters long, so the number starts after it.
      id = static_cast<unsigned>(std::stoul(line.substr(10)));
      ASSERT_EQ(messages.count(id), 0u) << "MessageId " << id << " twice";
      // Creates the entry now, so an id with no Severity or text still counts toward the size
      // check.
      messages[id];
    } else if (line.starts_with("Severity=")) {
      messages[id].severity = line.substr(9);
    } else if (line.starts_with("Language=")) {
      inText = true;
    }
  }
  const EventId all[] = {
      EventId::kUpdateStarted,
      EventId::kUpdateDone,
      EventId::kAlreadyCurrent,
      EventId::kOtherModel,
      EventId::kNewerKept,
      EventId::kDataFileRefused,
      EventId::kNoPrinter,
      EventId::kBusy,
      EventId::kStopped,
      EventId::kEndedMidway,
      EventId::kPrinterError,
      EventId::kLibraryError,
      EventId::kPrintPositionNotCarried,
  };
  // The two counts must match, so the file may not hold messages beyond the thirteen ids listed.
  EXPECT_EQ(messages.size(), std::size(all));
  const std::map<EventType, std::string> severity = {{EventType::kInformation, "Informational"},
                                                     {EventType::kWarning, "Warning"},
                                                     {EventType::kError, "Error"}};
  const std::regex insertion("%([0-9]+)");
  for (const EventId e : all) {
    const unsigned n = static_cast<unsigned>(e);
    SCOPED_TRACE(n);
    ASSERT_EQ(messages.count(n), 1u);
    const Message& m = messages[n];
    EXPECT_EQ(m.severity, severity.at(TypeOf(e)));
    // There is one slot more than the field count, so an insertion number can index the vector
    // directly, and slot 0 stays unused.
    std::vector<bool> named(kEventFieldCount + 1);
    for (auto it = std::sregex_iterator(m.text.begin(), m.text.end(), insertion);
         it != std::sregex_iterator(); ++it) {
      const unsigned k = static_cast<unsigned>(std::stoul((*it)[1]));
      // An insertion number of 0, or one above the field count, names no field and fails the test.
      ASSERT_TRUE(k >= 1 && k <= kEventFieldCount) << m.text;
      named[k] = true;
    }
    for (std::size_t k = 1; k <= kEventFieldCount; ++k) EXPECT_TRUE(named[k]) << "%" << k;
  }
}

}  // namespace
}  // namespace updtool
