/*
 * Puts the update's stopped or trouble state on the window: the message, END enabled, the course,
 * then a refresh that can hand a pending END to the logic.
 */
#include "transfer/update_failure.h"

namespace updtool {
namespace {

void Show(ToolContext& ctx, MessageKind message, UpdateCourse course) {
  ctx.view.SetMessage(message);
  ctx.view.SetButton(Button::kEnd, true);
  ctx.view.SetCourse(course);
  ctx.view.Refresh();
}

}  // namespace

void ShowFailure(ToolContext& ctx, Step step, MessageKind message) {
  ctx.view.SetStep(step, StepState::kFailed);
  Show(ctx, message, UpdateCourse::kStopped);
}

void ShowFailure(ToolContext& ctx, MessageKind message) {
  Show(ctx, message, UpdateCourse::kStopped);
}

void ShowTrouble(ToolContext& ctx, MessageKind message) {
  Show(ctx, message, UpdateCourse::kTrouble);
}

}  // namespace updtool
