// The window seam on a console: UpdTool's logic runs unchanged and its
// window is this record of the controls' state. What a technician would
// watch on the window goes to standard error: each step as it begins, the
// progress (a bar on a console, a line per change otherwise), the message
// line and message boxes. Message boxes are answered without asking: OK,
// Abort where the logic offers Abort, Retry and Ignore, and No where it
// asks Yes or No, unless the command line said yes beforehand.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "cli/console.h"
#include "state/window.h"

namespace updtool::cli {

class ConsoleWindow final : public Window {
 public:
  explicit ConsoleWindow(Console& console);

  // Where interrupts go: an interrupt reaches the logic as the window's
  // close command at its next refresh.
  void Connect(Form1Events* events) { events_ = events; }
  // The printer the selection dialog confirms, should the logic show it.
  void ChooseInDialog(const Text& device) { choice_ = device; }
  // The answer to a Yes/No question: No unless set.
  void AnswerYes(bool yes) { yes_ = yes; }
  // Ends a bar that is being drawn, so that the next output starts a line.
  void FinishOutput();

  bool ended() const { return ended_; }
  std::int32_t progress() const { return progress_; }
  const std::vector<Text>& messages() const { return messages_; }
  bool enabled(Element e) const { return state_[Index(e)].enabled; }

  void SetCaption(Element e, const Text& text) override;
  Text Caption(Element e) override;
  void SetForeColor(Element e, Color color) override;
  void SetBold(Element e, bool bold) override;
  void SetVisible(Element e, bool visible) override;
  void SetEnabled(Element e, bool enabled) override;
  void SetProgress(std::int32_t value) override;
  void SetUpdateCourse(UpdateCourse course) override;
  MessageAnswer MessageBox(const Text& text, MessageButtons buttons) override;
  void Refresh() override;
  void EndProgram() override;
  void ShowPortSetting(PortSettingEvents& events) override;
  void AddComboItem(const Text& item) override;
  void SetComboIndex(std::int32_t index) override;
  std::int32_t ComboIndex() override;
  void UnloadPortSetting() override;

 private:
  struct State {
    Text caption;
    bool bold = false;
    bool enabled = true;
    bool visible = true;
  };
  static std::size_t Index(Element e) { return static_cast<std::size_t>(e); }
  void Line(const std::string& text);
  void DrawProgress();

  Console& console_;
  Form1Events* events_ = nullptr;
  std::array<State, static_cast<std::size_t>(Element::kCount)> state_{};
  std::int32_t progress_ = 0;
  std::string step_;  // the step under way, for the bar
  bool barOpen_ = false;
  bool ended_ = false;
  bool yes_ = false;
  std::vector<Text> messages_;
  Text choice_;
  std::vector<Text> combo_;
  std::int32_t comboIndex_ = -1;
  bool dialogOpen_ = false;
};

}  // namespace updtool::cli
