// The seams of tkstat, the console program, beyond those it shares with
// UpdTool: its console, the machine-wide update guard and the history file.
#pragma once

#include <cstdint>
#include <functional>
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

enum class HistoryRead : std::uint8_t {
  kRead,        // every byte was handed on
  kNoHistory,   // there is none yet
  kUnreadable,  // it cannot be opened or read (`why` says why, in words)
};

// The update history where the platform keeps it.
class HistoryStore : public UpdateHistory {
 public:
  // Hands the file's bytes to `piece`, in order, a piece at a time (the
  // file is never held whole). A read that fails midway has handed on
  // what came before it.
  virtual HistoryRead Read(const std::function<void(std::string_view)>& piece,
                           std::string* why) = 0;
  // Where it lies, for messages.
  virtual std::string Location() = 0;
};

}  // namespace updtool::cli
