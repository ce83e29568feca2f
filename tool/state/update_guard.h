// The machine-wide update guard.
#pragma once

namespace updtool {

// One update at a time on this PC, whoever runs it (UpdTool, tkstat, a
// deployment system's session).
class UpdateGuard {
 public:
  virtual ~UpdateGuard() = default;
  // Takes the guard for the rest of the process; false when another update
  // holds it.
  virtual bool Acquire() = 0;
};

}  // namespace updtool
