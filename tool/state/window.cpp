#include "state/window.h"

namespace updtool {

void EndProgram(Window& window, Outcome outcome) {
  window.EndProgram();
  throw ProgramEnded{outcome};
}

}  // namespace updtool
