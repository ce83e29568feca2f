#include "state/window.h"

namespace updtool {

void EndProgram(Window& window) {
  window.EndProgram();
  throw ProgramEnded{};
}

void MarkDone(Window& window, Element blank, Element checkMark) {
  window.SetVisible(blank, false);
  window.SetVisible(checkMark, true);
}

void MarkPending(Window& window, Element blank, Element checkMark) {
  window.SetVisible(blank, true);
  window.SetVisible(checkMark, false);
}

}  // namespace updtool
