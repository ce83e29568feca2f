/*
 * Keeps a record of each element's caption, bold, enabled and visible state, so that UpdTool's
 * logic reads back what it set, and turns a few changes into standard-error output: a new Text5
 * caption becomes a line, a step label turning bold becomes the step named beside the bar, and a
 * progress change redraws the bar or prints a line. Line closes an open bar first, so that
 * messages never share the bar's line. Refresh turns a pending interrupt into the connected form's
 * close command. ShowPortSetting runs the dialog's Load and OkClick in one call.
 */
#include "cli/console_window.h"

#include <algorithm>

#include "history/history.h"
#include "state/text.h"

namespace updtool::cli {
namespace {

using E = Element;

bool IsStepLabel(Element e) {
  return e == E::Label12 || e == E::Label13 || e == E::Label14 || e == E::Label15 ||
         e == E::Label16;
}

// The message line's texts carry runs of spaces meant for the window.
std::string OneLine(const Text& text) {
  // Newlines become spaces, runs of spaces collapse and leading and trailing blanks go: "a\r\n  b
  // " gives "a b".
  std::string out;
  for (char c : history::ToUtf8(text)) {
    if (c == '\r' || c == '\n') c = ' ';
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

constexpr int kBarWidth = 30;

}  // namespace

ConsoleWindow::ConsoleWindow(Console& console) : console_(console) {
  // Each element starts from its design's caption, bold and enabled values; visible stays true.
  for (std::size_t i = 0; i < state_.size(); ++i) {
    const ElementDesign& d = Design(static_cast<Element>(i));
    state_[i].caption = Text(d.content);
    state_[i].bold = d.bold;
    state_[i].enabled = d.enabled;
  }
}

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
    // The clamp keeps the fill within the bar while the percent shows the raw value: 50 gives 15
    // '#' and 15 '.'.
    const int filled = std::clamp(progress_, 0, 100) * kBarWidth / 100;
    std::string bar = "\r[" + std::string(static_cast<std::size_t>(filled), '#') +
                      std::string(static_cast<std::size_t>(kBarWidth - filled), '.') + "] ";
    const std::string percent = std::to_string(progress_);
    // Right-aligns the percent in three columns: 7 becomes "  7%".
    bar += std::string(3 - std::min<std::size_t>(3, percent.size()), ' ') + percent + "%  " + step_;
    // Pads over what a longer step left on the line.
    console_.Err(bar + "\x1b[K");
    barOpen_ = true;
  } else {
    Line("progress " + std::to_string(progress_) + "%");
  }
}

void ConsoleWindow::SetCaption(Element e, const Text& text) {
  const bool changed = state_[Index(e)].caption != text;
  state_[Index(e)].caption = text;
  // Only Text5 is echoed, and only when its text is new and not empty, so setting the same text
  // again prints nothing.
  if (e == E::Text5 && changed && !text.empty()) Line(OneLine(text));
}

Text ConsoleWindow::Caption(Element e) {
  return state_[Index(e)].caption;
}

void ConsoleWindow::SetForeColor(Element, Color) {}

void ConsoleWindow::SetBold(Element e, bool bold) {
  // Only a change from plain to bold counts, so a repeated SetBold(true) neither redraws nor
  // prints the step again.
  const bool began = bold && !state_[Index(e)].bold;
  state_[Index(e)].bold = bold;
  if (began && IsStepLabel(e)) {
    step_ = OneLine(state_[Index(e)].caption);
    if (console_.ErrIsConsole()) {
      DrawProgress();
    } else {
      Line("step: " + step_);
    }
  }
}

void ConsoleWindow::SetVisible(Element e, bool visible) {
  state_[Index(e)].visible = visible;
}

void ConsoleWindow::SetEnabled(Element e, bool enabled) {
  state_[Index(e)].enabled = enabled;
}

void ConsoleWindow::SetProgress(std::int32_t value) {
  // An unchanged value returns early, so without a console each line marks a real change.
  if (value == progress_) return;
  progress_ = value;
  DrawProgress();
}

void ConsoleWindow::SetUpdateCourse(UpdateCourse) {}

MessageAnswer ConsoleWindow::MessageBox(const Text& text, MessageButtons buttons) {
  messages_.push_back(text);
  Line(OneLine(text));
  // Answers at once, without a prompt.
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

void ConsoleWindow::Refresh() {
  // Until Connect has given events, TakeInterrupt is not called, so an interrupt stays pending.
  if (events_ == nullptr || !console_.TakeInterrupt()) return;
  const bool endEnabled = state_[Index(E::Command2)].enabled;
  if (!endEnabled) {
    Line(
        "The printer is being written to and the update cannot stop safely now; it stops by "
        "itself at a failure.");
  }
  // Ends the program where END would; the logic drops it otherwise.
  events_->CloseCommand();
}

void ConsoleWindow::EndProgram() {
  ended_ = true;
}

void ConsoleWindow::ShowPortSetting(PortSettingEvents& events) {
  combo_.clear();
  comboIndex_ = -1;
  dialogOpen_ = true;
  // Load fills combo_ through AddComboItem. UnloadPortSetting during Load clears dialogOpen_ and
  // skips OkClick. A choice that is not listed leaves whatever index Load set.
  events.Load();
  const auto chosen = std::find(combo_.begin(), combo_.end(), choice_);
  if (chosen != combo_.end()) comboIndex_ = static_cast<std::int32_t>(chosen - combo_.begin());
  if (dialogOpen_) events.OkClick();
  dialogOpen_ = false;
}

void ConsoleWindow::AddComboItem(const Text& item) {
  combo_.push_back(item);
}

void ConsoleWindow::SetComboIndex(std::int32_t index) {
  comboIndex_ = index;
}

std::int32_t ConsoleWindow::ComboIndex() {
  return comboIndex_;
}

void ConsoleWindow::UnloadPortSetting() {
  dialogOpen_ = false;
}

}  // namespace updtool::cli
