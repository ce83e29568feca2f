#include "platform/win32/controls.h"

#include <commctrl.h>

namespace updtool::win32 {
namespace {

// The smallest face the fitting goes down to (a text that does not fit even
// then is cut rather than made unreadable).
constexpr int kMinFontPx = 8;

LOGFONTW MessageFace() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    return metrics.lfMessageFont;
  }
  LOGFONTW face{};
  face.lfHeight = -11;
  lstrcpyW(face.lfFaceName, L"MS Shell Dlg");
  return face;
}

int SystemDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

int ControlHeight(const ElementDesign& d, int dpi) {
  const int h = Px(d.height, dpi);
  return d.kind == ElementKind::kComboList ? h * (1 + kComboListRows) : h;
}

}  // namespace

int TextWidth(HFONT font, const std::wstring& text) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  DeleteDC(dc);
  return size.cx;
}

int TextInset(ElementKind kind, int dpi) {
  switch (kind) {
    case ElementKind::kTextBox:
      // Client edges and the edit control's margins.
      return MulDiv(4 + 6, dpi, 96);
    case ElementKind::kButton:
      return MulDiv(8, dpi, 96);
    default:
      return 0;
  }
}

void Fonts::Release() {
  if (normal_ != nullptr) DeleteObject(normal_);
  if (bold_ != nullptr) DeleteObject(bold_);
  normal_ = bold_ = nullptr;
}

void Fonts::Fit(int dpi, std::span<const Need> texts) {
  LOGFONTW face = MessageFace();
  // The system face is sized for the system's DPI.
  int height = MulDiv(face.lfHeight < 0 ? -face.lfHeight : face.lfHeight, dpi, SystemDpi());
  const int smallest = MulDiv(kMinFontPx, dpi, 96);
  for (;; --height) {
    Release();
    face.lfHeight = -height;
    face.lfWeight = FW_NORMAL;
    normal_ = CreateFontIndirectW(&face);
    face.lfWeight = FW_BOLD;
    bold_ = CreateFontIndirectW(&face);
    if (height <= smallest) return;
    // One device context for all the measuring: each costs a round trip.
    HDC dc = CreateCompatibleDC(nullptr);
    bool fits = true;
    for (const Need& n : texts) {
      SelectObject(dc, For(n.bold));
      SIZE size{};
      GetTextExtentPoint32W(dc, n.text.c_str(), static_cast<int>(n.text.size()), &size);
      if (size.cx > n.width) {
        fits = false;
        break;
      }
    }
    DeleteDC(dc);
    if (fits) return;
  }
}

HWND CreateControl(HINSTANCE instance, HWND parent, const ElementDesign& d, int id, int dpi) {
  const wchar_t* cls = L"STATIC";
  // Some design places overlap (a step label runs under END): no control
  // paints over another.
  DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  DWORD exStyle = 0;
  switch (d.kind) {
    case ElementKind::kLabel:
      // One line, cut with an ellipsis rather than wrapped.
      style |= SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS;
      break;
    case ElementKind::kTextBox:
      cls = L"EDIT";
      style |= ES_LEFT | ES_AUTOHSCROLL | ES_READONLY;
      exStyle = WS_EX_CLIENTEDGE;
      break;
    case ElementKind::kPicture:
      cls = kIndicatorClass;
      break;
    case ElementKind::kCheckMark:
      cls = kIndicatorClass;
      style &= ~static_cast<DWORD>(WS_VISIBLE);
      break;
    case ElementKind::kButton:
      cls = L"BUTTON";
      style |= BS_PUSHBUTTON | WS_TABSTOP;
      break;
    case ElementKind::kProgressBar:
      cls = PROGRESS_CLASSW;
      break;
    case ElementKind::kComboList:
      // A list that takes only its own entries: no typed text.
      cls = L"COMBOBOX";
      style |= CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
      break;
    case ElementKind::kWindow:
      return nullptr;
  }
  const std::wstring text(d.content.begin(), d.content.end());
  HWND hwnd = CreateWindowExW(exStyle, cls, text.c_str(), style, Px(d.left, dpi), Px(d.top, dpi),
                              Px(d.width, dpi), ControlHeight(d, dpi), parent,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
  if (hwnd == nullptr) return nullptr;
  if (d.kind == ElementKind::kCheckMark) SetWindowLongPtrW(hwnd, GWLP_USERDATA, 1);
  if (d.kind == ElementKind::kProgressBar) SendMessageW(hwnd, PBM_SETRANGE32, 0, 100);
  if (!d.enabled) EnableWindow(hwnd, FALSE);
  return hwnd;
}

void PlaceControl(HWND control, const ElementDesign& d, int dpi) {
  SetWindowPos(control, nullptr, Px(d.left, dpi), Px(d.top, dpi), Px(d.width, dpi),
               ControlHeight(d, dpi), SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace updtool::win32
