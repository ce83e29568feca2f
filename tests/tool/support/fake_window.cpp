/*
 * Implements the test window. Each element change goes through Record, which logs one line and
 * fails the test once EndProgram has run. Ask and ChoosePrinter take their answers from queues
 * filled by the test. Refresh runs through the triggers and fires the first pending one whose
 * condition holds. Deliver sends a click to the connected Form1Events only for an enabled element
 * that maps to a button, and sends a close command for nullopt.
 */
#include "fake_window.h"

#include <gtest/gtest.h>

#include "state/text.h"

namespace updtool::testing {

void FakeWindow::AtRefresh(std::function<bool(const FakeWindow&)> when,
                           std::optional<Element> button) {
  triggers_.push_back({std::move(when), button});
}

void FakeWindow::Record(const std::string& line) {
  // Nothing may touch the window once the program has ended.
  if (ended) ADD_FAILURE() << "window used after the program ended: " << line;
  log.push_back(line);
}

void FakeWindow::SetCaption(Element e, const Text& text) {
  Record("caption " + std::string(Name(e)) + " " + Narrow(text));
}

void FakeWindow::SetForeColor(Element e, Color color) {
  Record("color " + std::string(Name(e)) + " " + std::to_string(color));
}

void FakeWindow::SetBold(Element e, bool bold) {
  Record(std::string(bold ? "bold " : "plain ") + std::string(Name(e)));
}

void FakeWindow::SetVisible(Element e, bool visible) {
  Record(std::string(visible ? "show " : "hide ") + std::string(Name(e)));
}

void FakeWindow::SetEnabled(Element e, bool enabled) {
  Record(std::string(enabled ? "enable " : "disable ") + std::string(Name(e)));
}

void FakeWindow::ShowMessage(MessageKind message) {
  messageLine.push_back(message);
  // The message kind is noted before the base window applies it.
  ElementWindow::ShowMessage(message);
}

void FakeWindow::ShowProgress(std::int32_t value) {
  Record("progress " + std::to_string(value));
  EXPECT_GE(value, 0);
  EXPECT_LE(value, 100);
  progress = value;
}

void FakeWindow::ShowCourse(UpdateCourse c) {
  static constexpr const char* kNames[] = {"idle", "running", "trouble", "stopped", "done"};
  // The array is indexed by the enumerator's value, so its names must follow the order of
  // UpdateCourse.
  Record(std::string("course ") + kNames[static_cast<int>(c)]);
  course = c;
}

MessageAnswer FakeWindow::Ask(const Text& text, MessageButtons buttons) {
  Record("message " + Narrow(text));
  messages.push_back(text);
  if (answers_.empty()) {
    // An empty script can only answer a box whose sole button is OK. Any other box fails the test
    // and is answered with abort.
    if (buttons != MessageButtons::kOk) {
      ADD_FAILURE() << "unscripted message box: " << Narrow(text);
      return MessageAnswer::kAbort;
    }
    return MessageAnswer::kOk;
  }
  const MessageAnswer a = answers_.front();
  answers_.pop_front();
  return a;
}

void FakeWindow::Refresh() {
  Record("refresh");
  ++refreshes;
  for (auto& t : triggers_) {
    if (!t.when || !t.when(*this)) continue;
    const auto button = t.button;
    // The trigger is spent before delivery, so a refresh made while the click is being handled
    // cannot fire it again.
    t.when = nullptr;  // delivered once
    Deliver(button);
    // A refresh delivers at most one trigger.
    return;
  }
}

void FakeWindow::Press(Element button) {
  Deliver(button);
}

void FakeWindow::Deliver(std::optional<Element> button) {
  if (events_ == nullptr) {
    ADD_FAILURE() << "no handlers connected";
    return;
  }
  if (!button) {
    log.push_back("close command");
    events_->CloseCommand();
  } else if (Shown(*button).enabled && ButtonOf(*button)) {
    log.push_back("click " + std::string(Name(*button)));
    events_->Click(*ButtonOf(*button));
  } else {
    log.push_back("click on disabled " + std::string(Name(*button)));
  }
}

void FakeWindow::EndProgram() {
  Record("end");
  ended = true;
}

std::optional<std::size_t> FakeWindow::ChoosePrinter(std::span<const Text> printers) {
  Record("dialog");
  ++dialogShowings;
  comboItems.clear();
  for (const Text& p : printers) {
    Record("combo add " + Narrow(p));
    comboItems.push_back(p);
  }
  // The log always shows the first entry selected, since that is where the dialog starts.
  Record("combo select 0");
  if (choices_.empty()) {
    ADD_FAILURE() << "unscripted selection dialog";
    return std::nullopt;
  }
  const auto choice = choices_.front();
  choices_.pop_front();
  // A nullopt choice stands for closing the dialog without OK.
  if (!choice) {
    Record("dialog closed");
    return std::nullopt;
  }
  Record("dialog unload");
  return static_cast<std::size_t>(*choice);
}

}  // namespace updtool::testing
