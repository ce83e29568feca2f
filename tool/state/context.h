// Everything the logic of one run works with: the services behind their
// seams, the tool state and the build constants.
#pragma once

#include <utility>

#include "state/clock.h"
#include "state/files.h"
#include "state/spooler.h"
#include "state/text.h"
#include "state/tkstat_api.h"
#include "state/tool_state.h"
#include "state/update_record.h"
#include "state/window.h"

namespace updtool {

// START and END as the logic last set them. The logic acts on a click only
// when it has itself enabled that button, whatever the window passes on.
struct Buttons {
  bool start = false;
  bool end = false;
};

struct ToolContext {
  Window& window;
  Spooler& spooler;
  Clock& clock;
  Files& files;
  TkStatApi& api;
  ToolState& state;
  ToolConstants constants{};
  Buttons buttons{};
  // Where a finished update is recorded (none: not recorded), and the name
  // the record gives the program.
  UpdateHistory* history = nullptr;
  const char* program = "UpdTool";
  // The update START is running, while it runs.
  UpdateRecord* record = nullptr;
};

// A text the printer sent, as a library query leaves it (one unit per
// byte, see TakeReply), read in the host's code page.
inline Text PrinterText(ToolContext& ctx, const Text& reply) {
  return ctx.spooler.FromHostCodePage(Narrow(reply));
}

// Notes a step of the running update in its record.
inline void NoteStep(ToolContext& ctx, const char* step, StepOutcome outcome, Text detail = {}) {
  if (ctx.record != nullptr) ctx.record->steps.push_back({step, outcome, std::move(detail)});
}

// Enables or disables Command1 (START) or Command2 (END) on the window and
// remembers it.
inline void EnableButton(ToolContext& ctx, Element button, bool enabled) {
  ctx.window.SetEnabled(button, enabled);
  if (button == Element::Command1) ctx.buttons.start = enabled;
  if (button == Element::Command2) ctx.buttons.end = enabled;
}

}  // namespace updtool
