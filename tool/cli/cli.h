// tkstat, the console program: reads a printer's state through the library
// and runs UpdTool's update on a console. The verbs, their options, their
// JSON and their exit codes are documented in the README.
#pragma once

#include <vector>

#include "cli/console.h"
#include "cli/console_window.h"
#include "state/clock.h"
#include "state/files.h"
#include "state/spooler.h"
#include "state/tkstat_api.h"

namespace updtool::cli {

enum ExitCode : int {
  kExitOk = 0,             // done, or already current
  kExitUsage = 2,          // bad command line, or a choice tkstat will not make
  kExitNoPrinter = 3,      // no usable printer
  kExitPrinterError = 4,   // the printer reports an error, or its status query failed
  kExitDataFileError = 5,  // a data file is missing, empty, too large, damaged or not the release's
  kExitUpdateFailed = 6,   // the update stopped at a failed step
  kExitBusy = 7,           // another update is running on this PC
  kExitInterrupted = 8,    // the update was ended midway (Ctrl+C where END could end it)
  kExitLibraryError = 9,   // the library could not be loaded
  kExitWrongModel = 10,    // the printer is of a model this release is not for
  kExitNewer = 11,         // the printer's firmware is newer, and --allow-older was not given
  kExitUpdateDue = 12,     // check: the printer needs this release's firmware or colour data
  kExitHistoryUnreadable = 13,  // history: the history file is there but cannot be read
};

struct Services {
  Spooler& spooler;
  Clock& clock;
  Files& files;
  TkStatApi& api;
  HistoryStore& history;
  Console& console;
  MachineGuard& guard;
  // The window of the update; also the one the library binding reports to.
  ConsoleWindow& window;
  // The release the update installs (the build's).
  ToolConstants constants{};
};

// Runs one command line (the arguments after the program's name, in the
// tool's text) and returns the exit code.
int Run(const std::vector<Text>& args, Services& services);

}  // namespace updtool::cli
