/*
 * Tells the dialogs first, then throws so the logic unwinds.
 */
#include "state/window.h"

namespace updtool {

void EndProgram(Dialogs& dialogs, Outcome outcome, Text said) {
  dialogs.EndProgram();
  throw ProgramEnded{outcome, std::move(said)};
}

}  // namespace updtool
