// The console of tkstat, the console program: its output streams, its
// questions and its interrupts.
#pragma once

#include <optional>
#include <string_view>

namespace updtool {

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

}  // namespace updtool
