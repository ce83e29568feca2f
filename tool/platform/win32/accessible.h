// What the window tells assistive technology (Active Accessibility) beyond
// what the system's own objects say: what each check mark marks and
// whether it is done, the names of the boxes without a visible label of
// their own, the progress as a percentage, and the message line as a live
// region.
#pragma once

#include <windows.h>

#include <span>
#include <string>

#include "platform/win32/live_region.h"
#include "window/layout.h"

namespace updtool::win32 {

// The name of a picture of a pair: what the pair marks and whether it is
// done ("Firmware is transmitted.: done"). Empty for any other element.
std::wstring IndicatorName(Element e);

// Names of the elements the design leaves without one: each text box has a
// naming label just before it in the z-order (which the system's object
// reads), the progress bar its own window text.
inline constexpr wchar_t kVersionBoxName[] = L"Printer Firm Ver";
inline constexpr wchar_t kMessageLineName[] = L"Message";
inline constexpr wchar_t kProgressName[] = L"Progress";

// How a control's object differs from the system's.
enum class AccessibleKind : unsigned char {
  kCheckMark,     // a check box, checked
  kBlank,         // a check box, not checked
  kProgress,      // a progress bar whose value is a percentage
  kNamedByLabel,  // a list named by the static just before it in the z-order, its
                  // value the entry it shows (wine's object names it by the entry)
};

// Answers WM_GETOBJECT for `hwnd`: for its client object, the system's
// object made to say what `kind` says; 0 (the system's answer) otherwise
// or when the system has no object to start from.
LRESULT AnswerGetObject(HWND hwnd, WPARAM wp, LPARAM lp, AccessibleKind kind);

// Makes a system control (edit, combo box, progress bar) answer
// WM_GETOBJECT as `kind`.
bool AnswerAsAccessible(HWND control, AccessibleKind kind);

// The message line's live region as the system offers it: the polite
// setting through the property services, the change as a WinEvent.
class Win32LiveRegion final : public LiveRegionSink {
 public:
  explicit Win32LiveRegion(HWND region) : region_(region) {}
  bool MarkPolite() override;
  void Changed() override;

 private:
  HWND region_;
};

// Whether the user asked for high contrast: the window then draws in the
// system's colours only. Read by ReadHighContrast (at start and whenever
// the system's settings change), so that painting asks nothing.
bool HighContrast();
void ReadHighContrast();

}  // namespace updtool::win32
