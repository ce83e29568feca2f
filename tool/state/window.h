// The window as the tool's logic sees it, in the update's own terms, in two
// parts: the display (its title, the steps, the firmware row and the two
// table rows, the message line, the progress, the buttons), which the logic
// reaches only through UpdateView, its model; and the dialogs (message
// boxes, the printer choice) and the end of the program. The window is
// humble: it shows what it is handed and forwards clicks; every decision is
// in the logic, which never reads a window back.
//
// Ending the program: the logic ends the program only through
// EndProgram(Dialogs&, ...) below, which calls Dialogs::EndProgram and then
// throws ProgramEnded. The exception unwinds whatever is running (a
// transfer, a wait, a nested click handler) up to the outermost entry of
// the logic (Form1's Load, Click or CloseCommand), which swallows it and
// marks the program ended; from then on nothing of the logic runs.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "state/update_model.h"

namespace updtool {

// kYesNo: No is the default button, so that Enter does not say yes.
enum class MessageButtons : std::uint8_t { kOk, kAbortRetryIgnore, kYesNo };
enum class MessageAnswer : std::uint8_t { kOk, kAbort, kRetry, kIgnore, kYes, kNo };

// What came of the logic's entries, for those who report it (tkstat's exit
// code and JSON result).
enum class Outcome : std::uint8_t {
  kPending,        // start-up offered the update; START has not run it
  kCurrent,        // firmware and colour data are this release's
  kDone,           // START's update wrote and confirmed everything
  kDataFileError,  // START stopped before sending: a data file is not usable
  kStopped,        // START's update stopped at a failed step
  kEnded,          // the update was ended midway (END, or the close command as END)
  kPrinterError,   // the printer's status was not accepted
  kPortRefused,    // the library did not register the printer's port
  kNoPrinter,      // no usable printer, and the user chose to end
  kOtherModel,     // the printer is of another model: nothing was offered
  kNewer,          // the printer's firmware is newer, and it was not taken back
  kLibraryError,   // the library or one of its entries could not be bound
};

// Handlers of Form1 that the window calls (from its event loop, or from
// inside Refresh while the logic is busy).
class Form1Events {
 public:
  virtual ~Form1Events() = default;
  // A click on START or END. The logic alone judges whether the button was
  // enabled for it.
  virtual Outcome Click(Button button) = 0;
  // The window's own close command.
  virtual Outcome CloseCommand() = 0;
};

// What the update shows. Each call shows one part of the model as it now is.
class Display {
 public:
  virtual ~Display() = default;

  virtual void ShowTitle(const Text& title) = 0;
  virtual void ShowStep(Step step, StepState state) = 0;
  virtual void ShowFirmwareRow(const FirmwareRow& row) = 0;
  virtual void ShowTableRow(ColorTable table, const TableRow& row) = 0;
  virtual void ShowMessage(MessageKind message) = 0;
  virtual void ShowButton(Button button, bool enabled) = 0;
  // The progress bar's value, 0 to 100.
  virtual void ShowProgress(std::int32_t value) = 0;
  virtual void ShowCourse(UpdateCourse course) = 0;

  // Processes pending window events so that the changes so far show. A
  // click or a close command that is pending is handed to Form1's handlers
  // before this returns; they may end the program, in which case this call
  // does not return normally (ProgramEnded unwinds).
  virtual void Refresh() = 0;
};

// The modal dialogs the logic opens, and the end of the program.
class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // A modal message box with no title of its own (the host shows the
  // application title). Blocks until a button is pressed; returns it.
  virtual MessageAnswer Ask(const Text& text, MessageButtons buttons) = 0;

  // The printer-choice dialog, modal: lists `printers` with the first
  // selected; the list position confirmed with OK, or nothing when the
  // dialog was closed without OK.
  virtual std::optional<std::size_t> ChoosePrinter(std::span<const Text> printers) = 0;

  // The logic has ended the program: nothing of it runs any more. See the
  // file comment: callers use EndProgram(Dialogs&, ...), never this directly.
  virtual void EndProgram() = 0;
};

// A window is both; the platform and the tests implement it, and the logic
// takes its two parts apart (ToolContext).
class Window : public Display, public Dialogs {};

// Unwinds the logic after the program has ended, with why it ended and,
// where a message box told the user, what it said.
struct ProgramEnded {
  Outcome outcome = Outcome::kEnded;
  Text said;
};

// Ends the program: Dialogs::EndProgram, then ProgramEnded. Never returns.
[[noreturn]] void EndProgram(Dialogs& dialogs, Outcome outcome, Text said = {});

}  // namespace updtool
