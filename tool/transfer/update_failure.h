// How an update tells of a failure. At its first failed step it stops: the
// message line names the step in red, END is enabled, START stays disabled
// and nothing more is sent; the step that failed stays marked as the one
// under way and gets no check mark.
#pragma once

#include "state/context.h"

namespace updtool {

// The update stops at `step`: `message` on the message line, END enabled,
// the window refreshed.
void ShowFailure(ToolContext& ctx, Step step, MessageKind message);
// The same where no step of the window was under way.
void ShowFailure(ToolContext& ctx, MessageKind message);

// The update waits on a printer in trouble: the message and END, but the
// update goes on (END is the technician's way out).
void ShowTrouble(ToolContext& ctx, MessageKind message);

}  // namespace updtool
