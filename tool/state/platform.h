// Every service of the platform that the programs reach through a seam, in
// one bundle: each platform wires it once (platform/win32/services.h for
// both Windows programs, platform/posix/services.h for the native tkstat),
// and the tests wire fakes.
#pragma once

#include "state/clock.h"
#include "state/console.h"
#include "state/event_log.h"
#include "state/files.h"
#include "state/history_store.h"
#include "state/spooler.h"
#include "state/tkstat_api.h"
#include "state/update_guard.h"
#include "state/window.h"

namespace updtool {

struct Platform {
  Spooler& spooler;
  Files& files;
  Clock& clock;
  // The library's entries, bound through the platform's loader.
  TkStatApi& api;
  UpdateGuard& guard;
  HistoryStore& history;
  Window& window;
  // The Windows Event Log (natively: nowhere).
  EventLog& events;
  // The console program's console; UpdTool has none.
  Console* console = nullptr;
};

}  // namespace updtool
