// A window for tests: keeps each element's state, logs every operation,
// answers message boxes and the selection dialog from a script, and
// delivers scripted clicks and close commands at refreshes.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "state/window.h"

namespace updtool::testing {

struct ElementState {
  Text caption;
  Color color = kBlack;
  bool bold = false;
  bool visible = true;
  bool enabled = true;
};

class FakeWindow final : public Window {
 public:
  FakeWindow();

  // Where clicks and close commands go (the logic's Form1).
  void Connect(Form1Events* events) { events_ = events; }

  // Script. Message boxes take answers in order; the dialog takes a list
  // position to confirm with OK, or nullopt to be closed without OK.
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
  const ElementState& operator[](Element e) const { return elements_[Index(e)]; }
  std::int32_t progress = 0;
  UpdateCourse course = UpdateCourse::kIdle;
  std::int32_t refreshes = 0;
  bool ended = false;
  std::vector<std::string> log;  // one line per operation
  std::vector<Text> messages;    // message box texts, in order
  std::vector<Text> comboItems;  // Combo1's entries at the last showing
  std::int32_t dialogShowings = 0;

  // Window.
  void SetCaption(Element e, const Text& text) override;
  Text Caption(Element e) override;
  void SetForeColor(Element e, Color color) override;
  void SetBold(Element e, bool bold) override;
  void SetVisible(Element e, bool visible) override;
  void SetEnabled(Element e, bool enabled) override;
  void SetProgress(std::int32_t value) override;
  void SetUpdateCourse(UpdateCourse c) override;
  MessageAnswer MessageBox(const Text& text, MessageButtons buttons) override;
  void Refresh() override;
  void EndProgram() override;
  void ShowPortSetting(PortSettingEvents& events) override;
  void AddComboItem(const Text& item) override;
  void SetComboIndex(std::int32_t index) override;
  std::int32_t ComboIndex() override;
  void UnloadPortSetting() override;

 private:
  static std::size_t Index(Element e) { return static_cast<std::size_t>(e); }
  void Record(const std::string& line);
  void Deliver(std::optional<Element> button);

  struct Trigger {
    std::function<bool(const FakeWindow&)> when;
    std::optional<Element> button;
  };

  std::vector<ElementState> elements_;
  Form1Events* events_ = nullptr;
  std::deque<MessageAnswer> answers_;
  std::deque<std::optional<std::int32_t>> choices_;
  std::vector<Trigger> triggers_;
  bool dialogOpen_ = false;
  std::int32_t comboIndex_ = -1;
};

}  // namespace updtool::testing
