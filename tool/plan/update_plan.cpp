/*
 * Lays out the update as one table of rows and runs the rows that apply, in table order. RowsOf
 * picks the rows whose When fits the course; PlanRunner::Run then, for each row, calls Begin to
 * move the window's step line and bar, runs the row's function with a StepRun bundling the
 * context, module, files and row, and notes recorded steps in ctx.record. The first row that fails
 * shows its message and ends the run with that row's outcome. A done row moves the bar without
 * refreshing; changed_ carries that pending refresh to the next Begin or to Finish.
 */
#include "plan/update_plan.h"

#include "state/text.h"
#include "transfer/color_data_transfer.h"
#include "transfer/firmware_transfer.h"
#include "transfer/update_failure.h"

namespace updtool {
namespace {

// START's status query: the printer must be one the tool works with.
StepResult CheckStatus(StepRun& r) {
  const PrinterStatus status = r.ctx.printer.Status();
  // A printer that is not accepted fails here with a message chosen from its status class (media
  // or printer error), which Run prefers over the row's own failure message.
  if (!status.Accepted()) {
    return StepResult::Failed({}, status.Class() == StatusClass::kMedia
                                      ? MessageKind::kMedia
                                      : MessageKind::kPrinterError);
  }
  // The record begins only after the printer is accepted, which is why this row's recorded flag is
  // false.
  r.beginRecord();
  return StepResult::Done();
}

// Every file the update sends is read and judged before anything changes
// the printer; a refused one is told in a message box.
StepResult ReadFiles(StepRun& r) {
  r.files = ReadUpdateFiles(r.ctx, r.course.firmware);
  // The bar moves to the row's end (20 on the firmware course) even when the files are refused;
  // the colour-data-only row keeps the bar, so nothing moves there.
  r.ReachEnd();
  if (r.files.Ok()) return StepResult::Done();
  // The message box comes first; the failure carries no message kind, so Run shows the row's
  // kDataFileError line as well.
  r.ctx.dialogs.Ask(r.files.failure, MessageButtons::kOk);
  return StepResult::Failed(r.files.failure);
}

StepResult RewriteMode(StepRun& r) {
  return EnterRewriteMode(r.ctx);
}

StepResult Image(StepRun& r) {
  return SendImage(r.ctx, r.files.firmware);
}

StepResult Restart(StepRun& r) {
  // WaitForRestart may call this to move the bar to the row's end (60) before it returns.
  return WaitForRestart(r.ctx, [&r] { r.ReachEnd(); });
}

StepResult Version(StepRun& r) {
  return ConfirmVersion(r.ctx);
}

StepResult FirstTable(StepRun& r) {
  return TransferColorData(r.ctx, ColorTable::kFirst, r.files.table300);
}

StepResult SecondTable(StepRun& r) {
  return TransferColorData(r.ctx, ColorTable::kSecond, r.files.table600);
}

// The firmware and both tables are in: the printer's print-position
// adjustment follows them.
StepResult PrintPosition(StepRun& r) {
  // The carry-over result is stored in the record before it is judged, so a refused carry-over is
  // recorded too.
  const PposCarry carry = r.module2.CarryOverPpos(true);
  if (r.ctx.record != nullptr) r.ctx.record->printPosition = carry;
  if (carry == PposCarry::kCarried) return StepResult::Done();
  // A failure's detail is the reason text, widened for the record and the window.
  return StepResult::Failed(Widen(PposCarryReason(carry)));
}

using enum When;
using enum MessageKind;

// Rows sharing a step line keep it under way across them: Restart and Version both use
// kFlashWrite, so Begin does not mark it done between them. The two data-file rows are
// complementary: with firmware the bar goes 10 to 20, then 30, 40 to 60, 80, 80 to 90, 100.
constexpr PlanRow kUpdatePlan[] = {
    // name, recorded, when, line, bar from, bar to, failure, outcome, run
    {"status", false, kAlways, std::nullopt, kKeepBar, kKeepBar, kPrinterError,
     Outcome::kPrinterError, CheckStatus},
    {kStepDataFiles, true, kWithFirmware, Step::kPrepare, 10, 20, kDataFileError,
     Outcome::kDataFileError, ReadFiles},
    {kStepDataFiles, true, kColorDataOnly, std::nullopt, kKeepBar, kKeepBar, kDataFileError,
     Outcome::kDataFileError, ReadFiles},
    {kStepRewriteMode, true, kWithFirmware, Step::kRewriteMode, kKeepBar, 30, kRewriteModeError,
     Outcome::kStopped, RewriteMode},
    {kStepFirmwareTransmit, true, kWithFirmware, Step::kTransmit, kKeepBar, kKeepBar,
     kTransmitError, Outcome::kStopped, Image},
    {kStepRestart, true, kWithFirmware, Step::kFlashWrite, 40, 60, kSystemError, Outcome::kStopped,
     Restart},
    {kStepFirmwareVersion, true, kWithFirmware, Step::kFlashWrite, kKeepBar, 80, kVersionError,
     Outcome::kStopped, Version},
    {kStepColorTable1, true, kAlways, Step::kColorData, 80, 90, kColorDataError, Outcome::kStopped,
     FirstTable},
    {kStepColorTable2, true, kAlways, Step::kColorData, kKeepBar, 100, kColorDataError,
     Outcome::kStopped, SecondTable},
    {kStepPrintPosition, true, kCarryOver, std::nullopt, kKeepBar, kKeepBar, kPrintPositionError,
     Outcome::kStopped, PrintPosition},
};

bool Applies(When when, const Course& course) {
  switch (when) {
    case When::kAlways:
      return true;
    case When::kWithFirmware:
      return course.firmware;
    case When::kColorDataOnly:
      return !course.firmware;
    case When::kCarryOver:
      return course.carryOver;
  }
  // Reached only for a value outside the enumerators; such a row is skipped.
  return false;
}

}  // namespace

std::span<const PlanRow> UpdatePlan() {
  return kUpdatePlan;
}

std::vector<const PlanRow*> RowsOf(const Course& course) {
  std::vector<const PlanRow*> rows;
  for (const PlanRow& row : kUpdatePlan) {
    // Pointers into the static table, valid for the whole run.
    if (Applies(row.when, course)) rows.push_back(&row);
  }
  return rows;
}

void StepRun::ReachEnd() {
  if (row.barTo == kKeepBar) return;
  ctx.view.SetProgress(row.barTo);
  ctx.view.Refresh();
}

void PlanRunner::Begin(std::optional<Step> line, std::int32_t bar) {
  UpdateView& view = ctx_.view;
  // Leaving one line for another marks the old done and the new under way; going from no line to
  // no line changes nothing and asks for no refresh.
  if (line != line_) {
    if (line_) view.SetStep(*line_, StepState::kDone);
    if (line) view.SetStep(*line, StepState::kCurrent);
    changed_ = changed_ || line_ || line;
    line_ = line;
  }
  if (bar != kKeepBar && bar != view.Model().progress) {
    view.SetProgress(bar);
    changed_ = true;
  }
  if (changed_) view.Refresh();
  // Cleared after a refresh, and also when nothing changed.
  changed_ = false;
}

void PlanRunner::Note(const PlanRow& row, const StepResult& result) {
  if (!row.recorded || ctx_.record == nullptr) return;
  ctx_.record->steps.push_back(
      {row.name, result.ok ? StepOutcome::kDone : StepOutcome::kFailed, result.detail});
}

PlanResult PlanRunner::Run() {
  // Finish runs only on success: after a failure the line stays marked failed instead of turning
  // done.
  const PlanResult result = Run(RowsOf(course_));
  if (result.done) Finish();
  return result;
}

PlanResult PlanRunner::Run(const std::vector<const PlanRow*>& rows) {
  UpdateView& view = ctx_.view;
  for (const PlanRow* row : rows) {
    Begin(row->line, row->barFrom);
    StepRun run{ctx_, module2_, course_, files_, *row, beginRecord_};
    const StepResult result = row->run(run);
    Note(*row, result);
    if (!result.ok) {
      const MessageKind message =
          result.message != MessageKind::kNone ? result.message : row->failure;
      if (row->line) {
        ShowFailure(ctx_, *row->line, message);
      } else {
        ShowFailure(ctx_, message);
      }
      // Rows after a failure never run.
      return {false, row->failed};
    }
    // The bar moves on at once; the window catches up as the next row
    // begins.
    if (row->barTo != kKeepBar && row->barTo != view.Model().progress) {
      // No refresh here: changed_ makes the next Begin refresh even when it changes nothing
      // itself, e.g. after Version sets 80, FirstTable begins at 80 and Begin sets nothing.
      view.SetProgress(row->barTo);
      changed_ = true;
    }
  }
  return {true, Outcome::kDone};
}

}  // namespace updtool
