#include "transfer/update_failure.h"

namespace updtool {

void ShowFailure(ToolContext& ctx, const char16_t* message) {
  ctx.window.SetForeColor(Element::Text5, kRed);
  ctx.window.SetCaption(Element::Text5, message);
  EnableButton(ctx, Element::Command2, true);
  ctx.window.Refresh();
}

}  // namespace updtool
