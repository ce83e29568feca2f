// The window operations through which the tool's logic touches Form1 and
// frmPortSetting. The window is humble: it sets and reads control state and
// forwards clicks; every decision is in the logic.
//
// Ending the program: the logic ends the program only through
// EndProgram(Window&) below, which calls Window::EndProgram and then throws
// ProgramEnded. The exception unwinds whatever is running (a transfer, a
// wait, a nested click handler) up to the outermost entry of the logic
// (Form1's Load, Click or CloseCommand), which swallows it and marks the
// program ended; from then on nothing of the logic runs. A window layer that
// ends the process itself inside Window::EndProgram gets the same effect.
#pragma once

#include <cstdint>

#include "state/elements.h"
#include "state/tool_state.h"

// Where the Windows headers come first, their MessageBox macro would rename
// Window::MessageBox in that file alone.
#ifdef MessageBox
#undef MessageBox
#endif

namespace updtool {

// kYesNo: No is the default button, so that Enter does not say yes.
enum class MessageButtons : std::uint8_t { kOk, kAbortRetryIgnore, kYesNo };

// Where START's update stands, for the system around the window: while it
// runs (kRunning, kTrouble) the PC does not go to sleep and a shutdown is
// held off with a reason; the taskbar button shows the progress bar's
// value, red while something has gone wrong (kTrouble: the update waits on
// the printer; kStopped: it stopped at a failure), and nothing once the
// update has ended well (kDone).
enum class UpdateCourse : std::uint8_t { kIdle, kRunning, kTrouble, kStopped, kDone };
enum class MessageAnswer : std::uint8_t { kOk, kAbort, kRetry, kIgnore, kYes, kNo };

// Handlers of Form1 that the window calls (from its event loop, or from
// inside Refresh while the logic is busy).
class Form1Events {
 public:
  virtual ~Form1Events() = default;
  // A click on an enabled button (Command1 START, Command2 END).
  virtual void Click(Element button) = 0;
  // The window's own close command.
  virtual void CloseCommand() = 0;
};

// Handlers of frmPortSetting.
class PortSettingEvents {
 public:
  virtual ~PortSettingEvents() = default;
  virtual void Load() = 0;     // the dialog has been created, before it shows
  virtual void OkClick() = 0;  // Command1 (OK)
};

class Window {
 public:
  virtual ~Window() = default;

  // Form1. Caption means a label's caption, a text box's text, or for
  // Element::Form1 the window's caption; each replaces the whole text.
  virtual void SetCaption(Element e, const Text& text) = 0;
  // The caption or text as currently shown.
  virtual Text Caption(Element e) = 0;
  virtual void SetForeColor(Element e, Color color) = 0;
  virtual void SetBold(Element e, bool bold) = 0;
  virtual void SetVisible(Element e, bool visible) = 0;
  virtual void SetEnabled(Element e, bool enabled) = 0;
  // ProgressBar1's value, 0 to 100.
  virtual void SetProgress(std::int32_t value) = 0;
  // The update's course (see UpdateCourse).
  virtual void SetUpdateCourse(UpdateCourse course) = 0;

  // A modal message box with no title of its own (the host shows the
  // application title). Blocks until a button is pressed; returns it.
  virtual MessageAnswer MessageBox(const Text& text, MessageButtons buttons) = 0;

  // Processes pending window events so that the changes so far show. A
  // click on an enabled button or a close command that is pending is handed
  // to Form1's handlers before this returns; they may end the program, in
  // which case this call does not return normally (ProgramEnded unwinds).
  virtual void Refresh() = 0;

  // Stops the program at once. See the file comment: callers use
  // EndProgram(Window&), never this directly.
  virtual void EndProgram() = 0;

  // frmPortSetting, shown modally: calls events.Load(), then runs until the
  // dialog is unloaded (by UnloadPortSetting from OkClick, or by the user's
  // close command) and only then returns.
  virtual void ShowPortSetting(PortSettingEvents& events) = 0;
  // Combo1 of the open dialog: append an entry; select the entry at a list
  // position; the list position of the selected entry (-1 when none).
  virtual void AddComboItem(const Text& item) = 0;
  virtual void SetComboIndex(std::int32_t index) = 0;
  virtual std::int32_t ComboIndex() = 0;
  // Closes the open dialog; ShowPortSetting returns after the handler that
  // called this.
  virtual void UnloadPortSetting() = 0;
};

// Unwinds the logic after the program has ended.
struct ProgramEnded {};

// Ends the program: Window::EndProgram, then ProgramEnded. Never returns.
[[noreturn]] void EndProgram(Window& window);

// Indicator pairs: a row or step is done when its check mark shows and its
// blank is hidden, pending the other way round.
void MarkDone(Window& window, Element blank, Element checkMark);
void MarkPending(Window& window, Element blank, Element checkMark);

}  // namespace updtool
