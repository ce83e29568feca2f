#include "transfer/update_failure.h"

namespace updtool {
namespace {

void Show(ToolContext& ctx, const char16_t* message, UpdateCourse course) {
  ctx.window.SetForeColor(Element::Text5, kRed);
  ctx.window.SetCaption(Element::Text5, message);
  EnableButton(ctx, Element::Command2, true);
  ctx.window.SetUpdateCourse(course);
  ctx.window.Refresh();
}

}  // namespace

void ShowFailure(ToolContext& ctx, const char16_t* message) {
  Show(ctx, message, UpdateCourse::kStopped);
}

void ShowTrouble(ToolContext& ctx, const char16_t* message) {
  Show(ctx, message, UpdateCourse::kTrouble);
}

}  // namespace updtool
