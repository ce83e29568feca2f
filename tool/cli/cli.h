// tkstat, the console program: reads a printer's state through the library
// and runs UpdTool's update on a console. The verbs, their options, their
// JSON and their exit codes are documented in the README.
#pragma once

#include <vector>

#include "state/platform.h"
#include "window/console_window.h"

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

// Runs one command line (the arguments after the program's name, in the
// tool's text) on `platform`, whose window is `window` and whose console is
// set, and returns the exit code. The update installs `constants`' release
// (the build's by default).
int Run(const std::vector<Text>& args, Platform& platform, ConsoleWindow& window,
        const ToolConstants& constants = {});

}  // namespace updtool::cli
