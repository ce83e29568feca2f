// Form1 and frmPortSetting as Win32 windows. The window keeps no logic: it
// builds the elements from their design, sets and reads their state for the
// logic, and hands clicks and close commands to the logic's handlers, never
// from inside a window procedure but from the message loop or Refresh.
#pragma once

#include <windows.h>
// The logic's Window::MessageBox, not the API macro.
#undef MessageBox

#include <array>
#include <deque>

#include "state/window.h"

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

class Win32Window final : public Window {
 public:
  explicit Win32Window(HINSTANCE instance);
  ~Win32Window() override;

  // Creates and shows Form1 with its design-time content.
  bool Create(Form1Events& events);
  // The message loop; returns when the program ends.
  int Run();

  void SetCaption(Element e, const Text& text) override;
  Text Caption(Element e) override;
  void SetForeColor(Element e, Color color) override;
  void SetBold(Element e, bool bold) override;
  void SetVisible(Element e, bool visible) override;
  void SetEnabled(Element e, bool enabled) override;
  void SetProgress(std::int32_t value) override;
  MessageAnswer MessageBox(const Text& text, MessageButtons buttons) override;
  void Refresh() override;
  [[noreturn]] void EndProgram() override;
  void ShowPortSetting(PortSettingEvents& events) override;
  void AddComboItem(const Text& item) override;
  void SetComboIndex(std::int32_t index) override;
  std::int32_t ComboIndex() override;
  void UnloadPortSetting() override;

 private:
  enum class EventKind { kClick, kClose, kDialogOk };
  struct Event {
    EventKind kind;
    Element element;
  };

  // The window procedure of a class: finds the Win32Window the window was
  // created for and hands the message to its member `Handler`.
  template <LRESULT (Win32Window::*Handler)(HWND, UINT, WPARAM, LPARAM)>
  static LRESULT CALLBACK Route(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  static LRESULT CALLBACK IndicatorProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT OnFormMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT OnDialogMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

  bool RegisterClasses();
  void CreateFonts();
  int Px(int twips, bool horizontal) const;
  HWND Control(Element e) const { return controls_[static_cast<std::size_t>(e)]; }
  // Hands queued clicks and close commands to the handlers.
  void DispatchEvents();
  // Processes every pending message.
  void PumpMessages();
  // While START runs: the system stays awake and shutdown is held off.
  void ProtectUpdate(bool running);

  HINSTANCE instance_;
  Form1Events* events_ = nullptr;
  PortSettingEvents* dialogEvents_ = nullptr;
  HWND form_ = nullptr;
  HWND dialog_ = nullptr;
  HWND combo_ = nullptr;
  std::array<HWND, static_cast<std::size_t>(Element::kCount)> controls_{};
  std::array<COLORREF, static_cast<std::size_t>(Element::kCount)> colors_{};
  std::array<bool, static_cast<std::size_t>(Element::kCount)> bold_{};
  HFONT font_ = nullptr;
  HFONT boldFont_ = nullptr;
  HBRUSH whiteBrush_ = nullptr;
  int dpiX_ = 96;
  int dpiY_ = 96;
  std::deque<Event> pending_;
  bool updating_ = false;
};

}  // namespace updtool::win32
