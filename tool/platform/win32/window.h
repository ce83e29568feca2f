// Form1 and frmPortSetting as Win32 windows. The window keeps no logic: it
// builds the elements from their design, shows the logic's model in them
// (ElementWindow), and hands clicks and close commands to the logic's
// handlers.
//
// Two threads. The window thread (the program's first) owns every window and
// runs the one message loop; it never waits for the logic, so the window
// answers the system, repaints and moves through every wait and every long
// library call. The logic runs on a thread of its own: each window
// operation it makes is carried to the window thread and completes there
// before the logic goes on, so the window changes in exactly the order the
// logic makes them. Clicks and close commands are queued by the window
// thread and handed to the logic when it is idle or at its refreshes.
//
// The program ends through the message loop: once the logic has ended the
// program, its thread leaves its loop, the window thread's loop ends, the
// logic's thread is joined and Run returns, so that WinMain's objects are
// destroyed in order.
#pragma once

#include <windows.h>
#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

#include "platform/win32/controls.h"
#include "platform/win32/event_queue.h"
#include "platform/win32/live_region.h"
#include "platform/win32/taskbar.h"
#include "window/element_window.h"

namespace updtool::win32 {

// Control identifiers: kControlIdBase + the element's number, so tools that
// drive the window from outside address elements by their number.
inline constexpr int kControlIdBase = 1000;
inline constexpr int kDialogControlIdBase = 2000;
inline constexpr wchar_t kForm1Class[] = L"UpdToolForm1";
inline constexpr wchar_t kPortSettingClass[] = L"UpdToolPortSetting";

// Sent to Form1 by test drivers: wParam is an element's number; the result
// packs its text colour (bits 0-23) and its bold face (bit 24).
inline constexpr UINT kMsgQueryStyle = WM_APP + 1;
// Carries a window operation of the logic's thread (lParam: the task).
inline constexpr UINT kMsgInvoke = WM_APP + 2;
// Sent to Form1 by test drivers: measures every text of the tool's own in
// the fonts it now shows them in, against its element. The result is the
// number of texts that do not fit on one line (0: all whole); for the first
// of them, bits 16-23 hold the element's number (+ 64 for the dialog's).
inline constexpr UINT kMsgCheckLayout = WM_APP + 3;

class Win32Window final : public ElementWindow {
 public:
  explicit Win32Window(HINSTANCE instance);
  ~Win32Window() override;

  // Window thread: creates and shows Form1 with its design-time content.
  // `shown` lists every text the logic may put into the window beyond the
  // design's, so that the font is chosen for all of them to show whole.
  bool Create(std::vector<ShownText> shown);
  // Window thread: starts the logic's thread, which runs `load` and then
  // hands every click and close command to `events` until the logic ends
  // the program; runs the message loop until then, and returns once the
  // logic's thread has ended.
  int Run(Form1Events& events, std::function<void()> load);

  void ShowProgress(std::int32_t value) override;
  void ShowCourse(UpdateCourse course) override;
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
  // Runs `task` on the window thread and returns its result once it has
  // run there.
  template <typename F>
  auto Invoke(F&& task) -> std::invoke_result_t<F&>;

  template <LRESULT (Win32Window::*Handler)(HWND, UINT, WPARAM, LPARAM)>
  static LRESULT CALLBACK Route(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT OnFormMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT OnDialogMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

  bool RegisterClasses();
  // Fonts, places and the window's size for `dpi`.
  void LayOut(int dpi);
  std::vector<Fonts::Need> TextsToFit(int dpi) const;
  LRESULT CheckLayout() const;
  // The text colour and background of one of Form1's labels or text boxes
  // (WM_CTLCOLOR...): the brush to paint with, or 0 for the default.
  LRESULT ControlColours(HDC dc, HWND control) const;
  // Names and roles for assistive technology where the design gives none
  // (accessible.h), and the message line's live region.
  bool MakeAccessible();
  // Repaints everything, in the colours the system now asks for.
  void Recolour();
  HWND Control(Element e) const { return controls_[static_cast<std::size_t>(e)]; }
  HWND DialogControl(DialogElement e) const { return dialogControls_[static_cast<std::size_t>(e)]; }
  // Keyboard: Enter presses the focused button; Tab moves between the
  // buttons (and in the dialog between the list and its buttons); Esc
  // closes the dialog. True when the message was handled here.
  bool HandleKeys(MSG& msg);
  // The logic's thread: hands one event to its handler.
  void Dispatch(const Event& event);
  // Window thread, after its loop: answers the logic's window operations
  // until its thread has ended.
  void AwaitLogic(HANDLE done);
  // Closes the open dialog (window thread).
  void CloseDialog();

  HINSTANCE instance_;
  DWORD windowThread_ = 0;
  Form1Events* events_ = nullptr;
  EventQueue queue_;
  std::vector<ShownText> shown_;
  // The logic has ended the program: its thread leaves its loop.
  std::atomic<bool> ended_{false};
  // The printer the dialog confirmed with OK.
  std::optional<std::size_t> dialogChoice_;

  // Window thread only.
  HWND form_ = nullptr;
  HWND dialog_ = nullptr;
  std::array<HWND, static_cast<std::size_t>(Element::kCount)> controls_{};
  std::array<HWND, static_cast<std::size_t>(DialogElement::kCount)> dialogControls_{};
  std::array<COLORREF, static_cast<std::size_t>(Element::kCount)> colors_{};
  std::array<bool, static_cast<std::size_t>(Element::kCount)> bold_{};
  Fonts fonts_;
  HBRUSH whiteBrush_ = nullptr;
  int dpi_ = 96;
  UpdateCourse course_ = UpdateCourse::kIdle;
  TaskbarProgress taskbar_;
  std::unique_ptr<LiveRegionSink> liveRegion_;
  std::unique_ptr<MessageAnnouncer> announcer_;
};

}  // namespace updtool::win32
