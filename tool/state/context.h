// Everything the logic of one run works with: the services behind their
// seams, the tool state and the build constants.
#pragma once

#include "state/clock.h"
#include "state/files.h"
#include "state/spooler.h"
#include "state/tkstat_api.h"
#include "state/tool_state.h"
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
};

// Enables or disables Command1 (START) or Command2 (END) on the window and
// remembers it.
inline void EnableButton(ToolContext& ctx, Element button, bool enabled) {
  ctx.window.SetEnabled(button, enabled);
  if (button == Element::Command1) ctx.buttons.start = enabled;
  if (button == Element::Command2) ctx.buttons.end = enabled;
}

}  // namespace updtool
