#include "window/console_window.h"

#include <algorithm>

#include "state/text.h"

namespace updtool {
namespace {

// The message line's texts carry runs of spaces meant for the window.
std::string OneLine(std::u16string_view text) {
  std::string out;
  for (char c : ToUtf8(text)) {
    if (c == '\r' || c == '\n') c = ' ';
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

constexpr int kBarWidth = 30;

}  // namespace

void ConsoleWindow::FinishOutput() {
  if (barOpen_) console_.Err("\n");
  barOpen_ = false;
}

void ConsoleWindow::Line(const std::string& text) {
  FinishOutput();
  console_.Err(text + "\n");
}

void ConsoleWindow::DrawProgress() {
  if (console_.ErrIsConsole()) {
    const int filled = std::clamp(progress_, 0, 100) * kBarWidth / 100;
    std::string bar = "\r[" + std::string(static_cast<std::size_t>(filled), '#') +
                      std::string(static_cast<std::size_t>(kBarWidth - filled), '.') + "] ";
    const std::string percent = std::to_string(progress_);
    bar += std::string(3 - std::min<std::size_t>(3, percent.size()), ' ') + percent + "%  " + step_;
    // Pads over what a longer step left on the line.
    console_.Err(bar + "\x1b[K");
    barOpen_ = true;
  } else {
    Line("progress " + std::to_string(progress_) + "%");
  }
}

void ConsoleWindow::ShowStep(Step step, StepState state) {
  if (state != StepState::kCurrent) return;
  step_ = OneLine(StepText(step));
  if (console_.ErrIsConsole()) {
    DrawProgress();
  } else {
    Line("step: " + step_);
  }
}

void ConsoleWindow::ShowMessage(MessageKind message) {
  const bool changed = message != message_;
  message_ = message;
  if (changed && message != MessageKind::kNone) Line(OneLine(MessageText(message)));
}

void ConsoleWindow::ShowButton(Button button, bool enabled) {
  if (button == Button::kEnd) endEnabled_ = enabled;
}

void ConsoleWindow::ShowProgress(std::int32_t value) {
  if (value == progress_) return;
  progress_ = value;
  DrawProgress();
}

MessageAnswer ConsoleWindow::Ask(const Text& text, MessageButtons buttons) {
  Line(OneLine(text));
  switch (buttons) {
    case MessageButtons::kAbortRetryIgnore:
      return MessageAnswer::kAbort;
    case MessageButtons::kYesNo:
      return yes_ ? MessageAnswer::kYes : MessageAnswer::kNo;
    case MessageButtons::kOk:
      break;
  }
  return MessageAnswer::kOk;
}

std::optional<std::size_t> ConsoleWindow::ChoosePrinter(std::span<const Text> printers) {
  const auto chosen = std::find(printers.begin(), printers.end(), choice_);
  if (chosen != printers.end()) return static_cast<std::size_t>(chosen - printers.begin());
  // OK on the list as it opened: its first entry.
  return printers.empty() ? std::nullopt : std::optional<std::size_t>(0);
}

void ConsoleWindow::Refresh() {
  if (events_ == nullptr || !console_.TakeInterrupt()) return;
  if (!endEnabled_) {
    Line(
        "The printer is being written to and the update cannot stop safely now; it stops by "
        "itself at a failure.");
  }
  // Ends the program where END would; the logic drops it otherwise.
  events_->CloseCommand();
}

// Nothing to close: tkstat goes on to report once the logic has unwound.
void ConsoleWindow::EndProgram() {}

}  // namespace updtool
