// The update's plan: the course of START as one table, run by one loop.
// A row is a step: the step line of the window it belongs to, its name in
// the update's record, the progress bar's range over it, what it runs, and
// what the window says and the run comes to when it fails. Adding or
// reordering a step is one row of kUpdatePlan (update_plan.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "gating/ppos_adjust.h"
#include "state/context.h"
#include "state/step_result.h"
#include "transfer/update_files.h"

namespace updtool {

// What START does this time, as start-up found the printer.
struct Course {
  bool firmware = true;    // false: the firmware is current, the colour data is written alone
  bool carryOver = false;  // the print position is carried over (ppos_set)
};

// Which courses a row belongs to.
enum class When : std::uint8_t { kAlways, kWithFirmware, kColorDataOnly, kCarryOver };

// The bar is left as it stands.
inline constexpr std::int32_t kKeepBar = -1;

struct StepRun;

struct PlanRow {
  // The step's name in the update's record (UpdateStep::name), and in tests.
  const char* name;
  // Whether the record lists the step; the status query comes before the
  // record begins.
  bool recorded;
  When when;
  // The window's step line the row belongs to: marked under way when the
  // row begins, done when the rows of the next line begin, failed when the
  // row fails. None: the row shows no line.
  std::optional<Step> line;
  // The bar when the row begins, and when it is done (or where the row
  // itself says it has got to, see StepRun::ReachEnd).
  std::int32_t barFrom;
  std::int32_t barTo;
  // The message line when the row fails (the step may name another), and
  // what the run comes to.
  MessageKind failure;
  Outcome failed;
  StepResult (*run)(StepRun& run);
};

// The whole table, in the order the rows run.
std::span<const PlanRow> UpdatePlan();
// The rows that a course runs.
std::vector<const PlanRow*> RowsOf(const Course& course);

// What a step runs with.
struct StepRun {
  ToolContext& ctx;
  Module2& module2;
  const Course& course;
  // The data files, once the row that reads them has run.
  UpdateFiles& files;
  const PlanRow& row;
  // Called once START's status query is accepted: the record begins.
  const std::function<void()>& beginRecord;

  // The bar to the row's end, and the window refreshed: for a row whose
  // step gets there before it is done (the files read, the flash written).
  void ReachEnd();
};

struct PlanResult {
  bool done = false;  // every row ran and was done
  Outcome outcome = Outcome::kDone;
};

// Runs rows, to the first that fails: the window's step lines and bar as
// the rows say, each recorded step noted in ctx.record, and a failure shown
// where the update stops (its line marked failed, the message in red, END
// enabled).
class PlanRunner {
 public:
  PlanRunner(
      ToolContext& ctx, Module2& module2, Course course, std::function<void()> beginRecord = [] {})
      : ctx_(ctx), module2_(module2), course_(course), beginRecord_(std::move(beginRecord)) {}

  // The course's rows, then Finish.
  PlanResult Run();
  // `rows`, going on from where the last run left the window: the last
  // row's line stays under way until the next row or Finish.
  PlanResult Run(const std::vector<const PlanRow*>& rows);
  // The last row's line done, the window refreshed.
  void Finish() { Begin(std::nullopt, kKeepBar); }

  // The data files the run reads, or is handed (a run of later rows alone).
  UpdateFiles& Files() { return files_; }

 private:
  // The window as a row begins: the line before done and `line` under way,
  // the bar at `bar`; refreshed when anything changed since the last
  // refresh.
  void Begin(std::optional<Step> line, std::int32_t bar);
  void Note(const PlanRow& row, const StepResult& result);

  ToolContext& ctx_;
  Module2& module2_;
  Course course_;
  std::function<void()> beginRecord_;
  UpdateFiles files_;
  std::optional<Step> line_;
  bool changed_ = false;  // the bar moved since the window was last refreshed
};

}  // namespace updtool
