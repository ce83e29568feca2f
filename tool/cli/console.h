// The seams of tkstat, the console program, beyond those it shares with
// UpdTool: its console, the machine-wide update guard and the history file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "state/update_record.h"

namespace updtool::cli {

class Console {
 public:
  virtual ~Console() = default;
  // Standard output and standard error, in UTF-8 (converted for a console
  // by the platform).
  virtual void Out(std::string_view text) = 0;
  virtual void Err(std::string_view text) = 0;
  // Standard error is a console: progress is drawn as a bar there.
  virtual bool ErrIsConsole() = 0;
  // Asks a yes-or-no question at the console. Nothing when there is no
  // console to ask (standard input is not one).
  virtual std::optional<bool> Confirm(std::string_view question) = 0;
  // True once for each interrupt (Ctrl+C) that came since the last call.
  virtual bool TakeInterrupt() = 0;
};

// One update at a time on this PC, whoever runs it (UpdTool, tkstat, a
// deployment system's session).
class MachineGuard {
 public:
  virtual ~MachineGuard() = default;
  // Takes the guard for the rest of the process; false when another update
  // holds it.
  virtual bool Acquire() = 0;
};

// The update history where the platform keeps it.
class HistoryStore : public UpdateHistory {
 public:
  // The whole file; nothing when there is none yet or it cannot be read
  // (`why` says which).
  virtual std::optional<std::string> ReadAll(std::string* why) = 0;
  // Where it lies, for messages.
  virtual std::string Location() = 0;
};

}  // namespace updtool::cli
