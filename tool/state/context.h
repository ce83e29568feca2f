// Everything the logic of one run works with: the services behind their
// seams, the tool state and the build constants.
#pragma once

#include <utility>

#include "state/clock.h"
#include "state/files.h"
#include "state/platform.h"
#include "state/spooler.h"
#include "state/text.h"
#include "state/tkstat_api.h"
#include "state/tool_state.h"
#include "state/update_record.h"
#include "state/update_view.h"
#include "state/window.h"

namespace updtool {

struct ToolContext {
  ToolContext(Window& window, Spooler& spoolerOf, Clock& clockOf, Files& filesOf,
              TkStatApi& library, ToolState& toolState, ToolConstants release = {})
      : dialogs(window),
        spooler(spoolerOf),
        clock(clockOf),
        files(filesOf),
        api(library),
        state(toolState),
        constants(std::move(release)),
        view(window) {}

  // Message boxes, the printer choice and the end of the program; the rest
  // of the window is reached through `view`.
  Dialogs& dialogs;
  Spooler& spooler;
  Clock& clock;
  Files& files;
  TkStatApi& api;
  ToolState& state;
  ToolConstants constants;
  // The update's model, shown on the window.
  UpdateView view;
  // Where a finished update is recorded (none: not recorded), and the name
  // the record gives the program.
  UpdateHistory* history = nullptr;
  const char* program = "UpdTool";
  // The update START is running, while it runs.
  UpdateRecord* record = nullptr;
};

// The context of one run on `platform`'s services, recorded in its history
// under the name `program`.
inline ToolContext ContextOf(Platform& platform, ToolState& state, ToolConstants constants,
                             const char* program) {
  ToolContext ctx(platform.window, platform.spooler, platform.clock, platform.files, platform.api,
                  state, std::move(constants));
  ctx.history = &platform.history;
  ctx.program = program;
  return ctx;
}

// A text the printer sent, as a library query leaves it (one unit per
// byte, see TakeReply), read in the host's code page.
inline Text PrinterText(ToolContext& ctx, const Text& reply) {
  return ctx.spooler.FromHostCodePage(Narrow(reply));
}

// Notes a step of the running update in its record.
inline void NoteStep(ToolContext& ctx, const char* step, StepOutcome outcome, Text detail = {}) {
  if (ctx.record != nullptr) ctx.record->steps.push_back({step, outcome, std::move(detail)});
}

}  // namespace updtool
