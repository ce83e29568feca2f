// The guard that lets one update run at a time on a machine, whoever runs
// it.
#pragma once

#include "state/update_guard.h"

namespace updtool::posix {

// An exclusive lock on a file that every user can open, in TK_LOCK_DIR or
// /tmp. Taken for the rest of the process.
class PosixUpdateGuard final : public UpdateGuard {
 public:
  bool Acquire() override;
  // This process holds the guard: an update may be under way. Safe to call
  // from a signal handler.
  static bool Held();
};

}  // namespace updtool::posix
