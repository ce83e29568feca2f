#include "state/window.h"

namespace updtool {

void EndProgram(Window& window, Outcome outcome, Text said) {
  window.EndProgram();
  throw ProgramEnded{outcome, std::move(said)};
}

}  // namespace updtool
