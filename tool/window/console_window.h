// The window on a console: UpdTool's logic runs unchanged and this shows
// what a technician would watch on the window, on standard error: each
// step as it begins, the progress (a bar on a console, a line per change
// otherwise), the message line and message boxes. Message boxes are
// answered without asking: OK, Abort where the logic offers Abort, Retry
// and Ignore, and No where it asks Yes or No, unless the command line said
// yes beforehand.
#pragma once

#include <string>

#include "state/console.h"
#include "state/window.h"

namespace updtool {

class ConsoleWindow final : public Window {
 public:
  explicit ConsoleWindow(Console& console) : console_(console) {}

  // Where interrupts go: an interrupt reaches the logic as the window's
  // close command at its next refresh.
  void Connect(Form1Events* events) { events_ = events; }
  // The printer the selection dialog confirms, should the logic show it.
  void ChooseInDialog(const Text& device) { choice_ = device; }
  // The answer to a Yes/No question: No unless set.
  void AnswerYes(bool yes) { yes_ = yes; }
  // Ends a bar that is being drawn, so that the next output starts a line.
  void FinishOutput();

  std::int32_t progress() const { return progress_; }
  bool endEnabled() const { return endEnabled_; }

  void ShowTitle(const Text&) override {}
  void ShowStep(Step step, StepState state) override;
  void ShowFirmwareRow(const FirmwareRow&) override {}
  void ShowTableRow(ColorTable, const TableRow&) override {}
  void ShowMessage(MessageKind message) override;
  void ShowButton(Button button, bool enabled) override;
  void ShowProgress(std::int32_t value) override;
  void ShowCourse(UpdateCourse) override {}
  MessageAnswer Ask(const Text& text, MessageButtons buttons) override;
  std::optional<std::size_t> ChoosePrinter(std::span<const Text> printers) override;
  void Refresh() override;
  void EndProgram() override;

 private:
  void Line(const std::string& text);
  void DrawProgress();

  Console& console_;
  Form1Events* events_ = nullptr;
  std::int32_t progress_ = 0;
  MessageKind message_ = MessageKind::kNone;
  bool endEnabled_ = false;
  std::string step_;  // the step under way, for the bar
  bool barOpen_ = false;
  bool yes_ = false;
  Text choice_;
};

}  // namespace updtool
