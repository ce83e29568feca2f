// Everything the logic of one run works with: the services behind their
// seams, the tool state and the build constants.
#pragma once

#include <utility>

#include "state/clock.h"
#include "state/event_log.h"
#include "state/files.h"
#include "state/platform.h"
#include "state/printer_session.h"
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
        state(toolState),
        constants(std::move(release)),
        view(window),
        printer(library, spoolerOf, toolState.port) {}
  // The context of one run on `platform`'s services, recorded in its
  // history under the name `programName`.
  ToolContext(Platform& platform, ToolState& toolState, ToolConstants release,
              const char* programName)
      : ToolContext(platform.window, platform.spooler, platform.clock, platform.files, platform.api,
                    toolState, std::move(release)) {
    history = &platform.history;
    events = &platform.events;
    program = programName;
  }
  ToolContext(const ToolContext&) = delete;
  ToolContext& operator=(const ToolContext&) = delete;

  // Message boxes, the printer choice and the end of the program; the rest
  // of the window is reached through `view`.
  Dialogs& dialogs;
  Spooler& spooler;
  Clock& clock;
  Files& files;
  ToolState& state;
  ToolConstants constants;
  // The update's model, shown on the window.
  UpdateView view;
  // The printer the run works with, once start-up has registered its port.
  PrinterSession printer;
  // Where a finished update is recorded (none: not recorded), and the name
  // the record gives the program.
  UpdateHistory* history = nullptr;
  // Where the run's events are written (none: not written).
  EventLog* events = nullptr;
  const char* program = "UpdTool";
  // The update START is running, while it runs.
  UpdateRecord* record = nullptr;
};

}  // namespace updtool
