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

struct ToolContext {
  Window& window;
  Spooler& spooler;
  Clock& clock;
  Files& files;
  TkStatApi& api;
  ToolState& state;
  ToolConstants constants{};
};

}  // namespace updtool
