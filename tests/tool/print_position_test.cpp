// A tool built for the HR30 carries the printer's print-position adjustment
// over after the update: what came of it is kept in the update's record
// and told, and a carry-over that did not happen is not called complete.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "history/history.h"
#include "tool_rig.h"

namespace updtool {
namespace {

using testing::EmulatedTool;

ToolConstants Hr30Tool() {
  ToolConstants k;
  k.targetModel = u"HR30";
  k.firmwareVersion = u"HR30  1.30";
  return k;
}

// An HR30 whose firmware the gate carries over from, holding an adjustment
// of 12 dots (1.0 mm at 300 dpi: 0 once moved by 1.0 mm).
sim::Scenario Hr30Printer() {
  sim::Scenario s;
  s.initial.firmwareVersion = "HR30  1.01";
  s.initial.serial = "HR7X75000123";
  s.initial.printPosAdjust = 12;
  return s;
}

// A whole update by START, with the HR30's release in the tool's folder.
void Update(EmulatedTool& t) {
  testing::SampleFiles f;
  f.firmware = testing::FirmwareImage("HR30  1.30", 2000);
  testing::Install(t, f);
  t.rig.form.Load();
  ASSERT_TRUE(t.rig.state.ppos_set);
  ASSERT_TRUE(t.rig.form.Model().buttons.start);
  t.rig.form.Click(Button::kStart);
}

// The call, counted from 1, that writes the adjustment in a healthy update.
std::int64_t WriteCall() {
  EmulatedTool t(Hr30Printer(), Hr30Tool());
  Update(t);
  const auto& calls = t.printer.Transcript();
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].sent.find("MNT_WTPRINT_POS_ADJUST") != std::string::npos) {
      return static_cast<std::int64_t>(i + 1);
    }
  }
  ADD_FAILURE() << "the healthy update wrote no adjustment";
  return 0;
}

TEST(PrintPosition, OutcomeIsRecordedAndTold) {
  struct Case {
    const char* name;
    std::int64_t failExchange;
    const char* failCommand;
    PposCarry carry;
    std::int32_t stored;  // the printer's adjustment afterwards
    const char* json;
  };
  const Case cases[] = {
      {"carried", 0, "", PposCarry::kCarried, 0, "carried"},
      {"write refused", WriteCall(), "", PposCarry::kWriteRefused, 12,
       "not carried: the write was refused"},
      {"adjustment unreadable", 0, "PRINT_POS_ADJUST", PposCarry::kAdjustmentUnreadable, 12,
       "not carried: the stored adjustment could not be read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::Scenario s = Hr30Printer();
    s.failExchange = c.failExchange;
    s.failCommand = c.failCommand;
    EmulatedTool t(s, Hr30Tool());
    Update(t);

    // The firmware and both tables are in, either way.
    EXPECT_EQ(t.printer.State().firmwareVersion, "HR30  1.30");
    EXPECT_EQ(t.printer.State().tables.size(), 2u);
    EXPECT_EQ(t.printer.State().printPosAdjust, c.stored);

    const UpdateRecord* record = t.rig.form.LastUpdate();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->printPosition, c.carry);
    EXPECT_EQ(history::RecordJson(*record)["print_position"], c.json);
    const UpdateModel& model = t.rig.form.Model();
    EXPECT_TRUE(model.buttons.end);
    if (c.carry == PposCarry::kCarried) {
      EXPECT_EQ(record->result, UpdateResult::kDone);
      EXPECT_EQ(record->FailedStep(), nullptr);
      EXPECT_EQ(model.message, MessageKind::kComplete);
      EXPECT_EQ(model.course, UpdateCourse::kDone);
      continue;
    }
    // Not carried: stopped at its step, in red, never "Compleat".
    EXPECT_EQ(record->result, UpdateResult::kStopped);
    ASSERT_NE(record->FailedStep(), nullptr);
    EXPECT_EQ(record->FailedStep()->name, kStepPrintPosition);
    EXPECT_EQ(model.message, MessageKind::kPrintPositionError);
    EXPECT_EQ(MessageTone(model.message), Tone::kBad);
    EXPECT_EQ(model.course, UpdateCourse::kStopped);
    // Every step before it was confirmed.
    for (std::size_t i = 0; i < kStepCount; ++i) {
      EXPECT_EQ(model.steps[i], StepState::kDone) << i;
    }
  }
}

// A tool for a model that carries nothing over asks for nothing.
TEST(PrintPosition, NotAskedForIsNull) {
  EmulatedTool t;
  testing::Install(t);
  t.rig.form.Load();
  t.rig.form.Click(Button::kStart);
  const UpdateRecord* record = t.rig.form.LastUpdate();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->result, UpdateResult::kDone);
  EXPECT_FALSE(record->printPosition.has_value());
  EXPECT_TRUE(history::RecordJson(*record)["print_position"].is_null());
}

}  // namespace
}  // namespace updtool
