// What one step of the update came to, as the step tells the plan's runner:
// done, or failed with why (in the tool's words, for the record) and, where
// the step knows better than its row, the message the window shows.
#pragma once

#include <utility>

#include "state/update_model.h"

namespace updtool {

struct StepResult {
  bool ok = true;
  Text detail;
  MessageKind message = MessageKind::kNone;  // kNone: the row's own

  static StepResult Done() { return {}; }
  static StepResult Failed(Text detail = {}, MessageKind message = MessageKind::kNone) {
    return {false, std::move(detail), message};
  }
};

}  // namespace updtool
