#include "platform/win32/indicator.h"

#include "platform/win32/accessible.h"
#include "platform/win32/controls.h"

namespace updtool::win32 {
namespace {

constexpr COLORREF kCheckBlue = RGB(0, 0, 255);

bool IsCheckMark(HWND hwnd) {
  return GetWindowLongPtrW(hwnd, GWLP_USERDATA) == 1;
}

// The 13 x 13 blue check mark, drawn in the middle of the box (in the
// system's text colour in high contrast).
void DrawCheckMark(HDC dc, const RECT& box, bool highContrast) {
  const int x = (box.right - box.left - 13) / 2;
  const int y = (box.bottom - box.top - 13) / 2;
  HPEN pen = CreatePen(PS_SOLID, 1, highContrast ? GetSysColor(COLOR_WINDOWTEXT) : kCheckBlue);
  HGDIOBJ old = SelectObject(dc, pen);
  // Three pixels thick: the short stroke down to the corner, the long one up.
  for (int t = 0; t < 3; ++t) {
    MoveToEx(dc, x + 1, y + 5 + t, nullptr);
    LineTo(dc, x + 4, y + 8 + t);
    LineTo(dc, x + 12, y + t);
  }
  SelectObject(dc, old);
  DeleteObject(pen);
}

LRESULT CALLBACK IndicatorProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT box;
    GetClientRect(hwnd, &box);
    const bool highContrast = HighContrast();
    FillRect(dc, &box,
             highContrast ? GetSysColorBrush(COLOR_WINDOW)
                          : static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawEdge(dc, &box, EDGE_SUNKEN, BF_RECT);
    if (IsCheckMark(hwnd)) DrawCheckMark(dc, box, highContrast);
    EndPaint(hwnd, &ps);
    return 0;
  }
  if (msg == WM_GETOBJECT) {
    // A check box to assistive technology: named by its window text (what
    // it marks, and whether done), checked when it is the check mark.
    const auto kind = IsCheckMark(hwnd) ? AccessibleKind::kCheckMark : AccessibleKind::kBlank;
    if (const LRESULT answer = AnswerGetObject(hwnd, wp, lp, kind)) return answer;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

bool RegisterIndicatorClass(HINSTANCE instance) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpfnWndProc = &IndicatorProc;
  wc.lpszClassName = kIndicatorClass;
  return RegisterClassExW(&wc) != 0;
}

}  // namespace updtool::win32
