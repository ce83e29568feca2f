// The machine-wide guard that lets one update run at a time on a PC,
// whoever runs it: UpdTool, tkstat or a deployment system's session.
#pragma once

#include "state/update_guard.h"

namespace updtool::win32 {

// The machine-wide guard: a named mutex in the global namespace, so that an
// update run by a deployment system's session counts too. Taken for the
// rest of the process.
class Win32UpdateGuard final : public UpdateGuard {
 public:
  bool Acquire() override;
  // Whether this process holds it.
  static bool Held();
};

}  // namespace updtool::win32
