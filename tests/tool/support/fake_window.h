// A window for tests: built of the design's elements as the Win32 window
// is, it keeps each element's state, logs every change, answers message
// boxes and the printer choice from a script, and delivers scripted clicks
// and close commands at refreshes.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "window/element_window.h"

namespace updtool::testing {

using ElementState = ElementWindow::ElementState;

class FakeWindow final : public ElementWindow {
 public:
  // Where clicks and close commands go (the logic's Form1).
  void Connect(Form1Events* events) { events_ = events; }

  // Script. Message boxes take answers in order; the printer choice takes
  // a list position to confirm with OK, or nullopt to be closed without OK.
  void Answer(MessageAnswer a) { answers_.push_back(a); }
  void ChooseInDialog(std::optional<std::int32_t> position) { choices_.push_back(position); }
  // At the first refresh at which `when` holds, clicks `button` (only an
  // enabled one reaches the logic, as on a real window) or, with nullopt,
  // gives the close command. Each is delivered once.
  void AtRefresh(std::function<bool(const FakeWindow&)> when, std::optional<Element> button);
  // A click from the event loop while the logic is idle; only an enabled
  // button reaches the logic.
  void Press(Element button);

  // State.
  const ElementState& operator[](Element e) const { return Shown(e); }
  std::int32_t progress = 0;
  UpdateCourse course = UpdateCourse::kIdle;
  std::int32_t refreshes = 0;
  bool ended = false;
  std::vector<std::string> log;          // one line per operation
  std::vector<Text> messages;            // message box texts, in order
  std::vector<MessageKind> messageLine;  // what the message line was given, in order
  std::vector<Text> comboItems;          // the printers listed at the last choice
  std::int32_t dialogShowings = 0;

  // Window.
  void ShowMessage(MessageKind message) override;
  void ShowProgress(std::int32_t value) override;
  void ShowCourse(UpdateCourse c) override;
  MessageAnswer Ask(const Text& text, MessageButtons buttons) override;
  std::optional<std::size_t> ChoosePrinter(std::span<const Text> printers) override;
  void Refresh() override;
  void EndProgram() override;

 protected:
  void SetCaption(Element e, const Text& text) override;
  void SetForeColor(Element e, Color color) override;
  void SetBold(Element e, bool bold) override;
  void SetVisible(Element e, bool visible) override;
  void SetEnabled(Element e, bool enabled) override;

 private:
  void Record(const std::string& line);
  void Deliver(std::optional<Element> button);

  struct Trigger {
    std::function<bool(const FakeWindow&)> when;
    std::optional<Element> button;
  };

  Form1Events* events_ = nullptr;
  std::deque<MessageAnswer> answers_;
  std::deque<std::optional<std::int32_t>> choices_;
  std::vector<Trigger> triggers_;
};

}  // namespace updtool::testing
