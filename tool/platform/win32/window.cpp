#include "platform/win32/window.h"

#include <commctrl.h>

#include <string>

namespace updtool::win32 {
namespace {

constexpr wchar_t kIndicatorClass[] = L"UpdToolIndicator";
constexpr wchar_t kShutdownReason[] = L"A printer firmware update is running.";
constexpr int kTwipsPerInch = 1440;
constexpr int kComboListRows = 8;
constexpr COLORREF kCheckBlue = RGB(0, 0, 255);

const wchar_t* W(const Text& t) {
  return reinterpret_cast<const wchar_t*>(t.c_str());
}
const wchar_t* W(std::u16string_view t, std::wstring* keep) {
  keep->assign(t.begin(), t.end());
  return keep->c_str();
}

Text WindowText(HWND hwnd) {
  const int n = GetWindowTextLengthW(hwnd);
  std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
  const int got = GetWindowTextW(hwnd, text.data(), n + 1);
  return Text(reinterpret_cast<const char16_t*>(text.data()), static_cast<std::size_t>(got));
}

// The 13 x 13 blue check mark, drawn in the middle of the box.
void DrawCheckMark(HDC dc, const RECT& box) {
  const int x = (box.right - box.left - 13) / 2;
  const int y = (box.bottom - box.top - 13) / 2;
  HPEN pen = CreatePen(PS_SOLID, 1, kCheckBlue);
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

}  // namespace

Win32Window::Win32Window(HINSTANCE instance) : instance_(instance) {}

Win32Window::~Win32Window() {
  if (font_ != nullptr) DeleteObject(font_);
  if (boldFont_ != nullptr) DeleteObject(boldFont_);
  if (whiteBrush_ != nullptr) DeleteObject(whiteBrush_);
}

int Win32Window::Px(int twips, bool horizontal) const {
  return MulDiv(twips, horizontal ? dpiX_ : dpiY_, kTwipsPerInch);
}

bool Win32Window::RegisterClasses() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.hInstance = instance_;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.hIcon = LoadIconW(instance_, MAKEINTRESOURCEW(1));
  wc.lpfnWndProc = &Win32Window::Route<&Win32Window::OnFormMessage>;
  wc.lpszClassName = kForm1Class;
  if (RegisterClassExW(&wc) == 0) return false;
  wc.lpfnWndProc = &Win32Window::Route<&Win32Window::OnDialogMessage>;
  wc.lpszClassName = kPortSettingClass;
  if (RegisterClassExW(&wc) == 0) return false;
  wc.lpfnWndProc = &Win32Window::IndicatorProc;
  wc.lpszClassName = kIndicatorClass;
  wc.hIcon = nullptr;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  return RegisterClassExW(&wc) != 0;
}

void Win32Window::CreateFonts() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  LOGFONTW face{};
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    face = metrics.lfMessageFont;
  } else {
    face.lfHeight = -MulDiv(8, dpiY_, 72);
    lstrcpyW(face.lfFaceName, L"MS Shell Dlg");
  }
  font_ = CreateFontIndirectW(&face);
  face.lfWeight = FW_BOLD;
  boldFont_ = CreateFontIndirectW(&face);
  whiteBrush_ = CreateSolidBrush(RGB(255, 255, 255));
}

bool Win32Window::Create(Form1Events& events) {
  events_ = &events;
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);
  HDC screen = GetDC(nullptr);
  dpiX_ = GetDeviceCaps(screen, LOGPIXELSX);
  dpiY_ = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  if (!RegisterClasses()) return false;
  CreateFonts();

  const ElementDesign& formDesign = Design(Element::Form1);
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  RECT frame{0, 0, Px(formDesign.width, true), Px(formDesign.height, false)};
  AdjustWindowRectEx(&frame, style, FALSE, 0);
  std::wstring keep;
  form_ = CreateWindowExW(0, kForm1Class, W(formDesign.content, &keep), style, CW_USEDEFAULT,
                          CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top,
                          nullptr, nullptr, instance_, this);
  if (form_ == nullptr) return false;

  for (std::size_t i = 1; i < controls_.size(); ++i) {
    const auto e = static_cast<Element>(i);
    const ElementDesign& d = Design(e);
    const wchar_t* cls = L"STATIC";
    DWORD ctlStyle = WS_CHILD | WS_VISIBLE;
    DWORD exStyle = 0;
    switch (d.kind) {
      case ElementKind::kLabel:
        ctlStyle |= SS_LEFT | SS_NOPREFIX;
        break;
      case ElementKind::kTextBox:
        cls = L"EDIT";
        ctlStyle |= ES_LEFT | ES_AUTOHSCROLL | ES_READONLY;
        exStyle = WS_EX_CLIENTEDGE;
        break;
      case ElementKind::kPicture:
        cls = kIndicatorClass;
        break;
      case ElementKind::kCheckMark:
        cls = kIndicatorClass;
        ctlStyle &= ~static_cast<DWORD>(WS_VISIBLE);
        break;
      case ElementKind::kButton:
        cls = L"BUTTON";
        ctlStyle |= BS_PUSHBUTTON | WS_TABSTOP;
        break;
      case ElementKind::kProgressBar:
        cls = PROGRESS_CLASSW;
        break;
      case ElementKind::kWindow:
      case ElementKind::kComboList:
        continue;
    }
    HWND hwnd = CreateWindowExW(
        exStyle, cls, W(d.content, &keep), ctlStyle, Px(d.left, true), Px(d.top, false),
        Px(d.width, true), Px(d.height, false), form_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kControlIdBase + static_cast<int>(i))),
        instance_, nullptr);
    if (hwnd == nullptr) return false;
    controls_[i] = hwnd;
    colors_[i] = d.foreColor;
    bold_[i] = d.bold;
    if (d.kind == ElementKind::kCheckMark) SetWindowLongPtrW(hwnd, GWLP_USERDATA, 1);
    if (d.kind == ElementKind::kProgressBar) SendMessageW(hwnd, PBM_SETRANGE32, 0, 100);
    SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(d.bold ? boldFont_ : font_), FALSE);
    if (!d.enabled) EnableWindow(hwnd, FALSE);
  }
  ShowWindow(form_, SW_SHOW);
  UpdateWindow(form_);
  return true;
}

void Win32Window::SetCaption(Element e, const Text& text) {
  SetWindowTextW(e == Element::Form1 ? form_ : Control(e), W(text));
}

Text Win32Window::Caption(Element e) {
  return WindowText(e == Element::Form1 ? form_ : Control(e));
}

void Win32Window::SetForeColor(Element e, Color color) {
  colors_[static_cast<std::size_t>(e)] = static_cast<COLORREF>(color & 0xFFFFFF);
  if (HWND hwnd = Control(e)) InvalidateRect(hwnd, nullptr, TRUE);
}

void Win32Window::SetBold(Element e, bool bold) {
  bold_[static_cast<std::size_t>(e)] = bold;
  if (HWND hwnd = Control(e)) {
    SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(bold ? boldFont_ : font_), TRUE);
  }
}

void Win32Window::SetVisible(Element e, bool visible) {
  if (HWND hwnd = Control(e)) ShowWindow(hwnd, visible ? SW_SHOWNA : SW_HIDE);
}

void Win32Window::SetEnabled(Element e, bool enabled) {
  if (HWND hwnd = Control(e)) EnableWindow(hwnd, enabled ? TRUE : FALSE);
}

void Win32Window::SetProgress(std::int32_t value) {
  SendMessageW(Control(Element::ProgressBar1), PBM_SETPOS, static_cast<WPARAM>(value), 0);
}

MessageAnswer Win32Window::MessageBox(const Text& text, MessageButtons buttons) {
  // No title of the box's own: the application's title shows.
  std::wstring title;
  W(kApplicationTitle, &title);
  const UINT type = buttons == MessageButtons::kOk ? MB_OK : MB_ABORTRETRYIGNORE;
  HWND owner = dialog_ != nullptr ? dialog_ : form_;
  switch (::MessageBoxW(owner, W(text), title.c_str(), type | MB_SETFOREGROUND)) {
    case IDABORT:
      return MessageAnswer::kAbort;
    case IDRETRY:
      return MessageAnswer::kRetry;
    case IDIGNORE:
      return MessageAnswer::kIgnore;
    default:
      return MessageAnswer::kOk;
  }
}

void Win32Window::PumpMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) EndProgram();
    if (dialog_ != nullptr && IsDialogMessageW(dialog_, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void Win32Window::Refresh() {
  PumpMessages();
  if (form_ != nullptr) UpdateWindow(form_);
  DispatchEvents();
}

void Win32Window::EndProgram() {
  // At once: nothing of the logic runs after this.
  ExitProcess(0);
}

void Win32Window::ProtectUpdate(bool running) {
  updating_ = running;
  if (running) {
    SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED);
    ShutdownBlockReasonCreate(form_, kShutdownReason);
  } else {
    ShutdownBlockReasonDestroy(form_);
    SetThreadExecutionState(ES_CONTINUOUS);
  }
}

void Win32Window::DispatchEvents() {
  while (!pending_.empty()) {
    const Event event = pending_.front();
    pending_.pop_front();
    switch (event.kind) {
      case EventKind::kClick:
        // A click queued while the button was enabled, handed on after the
        // logic disabled it (a second START), is dropped.
        if (!IsWindowEnabled(Control(event.element))) break;
        if (event.element == Element::Command1 && !updating_) {
          ProtectUpdate(true);
          events_->Click(event.element);
          ProtectUpdate(false);
        } else {
          events_->Click(event.element);
        }
        break;
      case EventKind::kClose:
        events_->CloseCommand();
        break;
      case EventKind::kDialogOk:
        if (dialogEvents_ != nullptr && dialog_ != nullptr) dialogEvents_->OkClick();
        break;
    }
  }
}

int Win32Window::Run() {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    DispatchEvents();
  }
  return 0;
}

template <LRESULT (Win32Window::*Handler)(HWND, UINT, WPARAM, LPARAM)>
LRESULT CALLBACK Win32Window::Route(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lp);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  return self != nullptr ? (self->*Handler)(hwnd, msg, wp, lp) : DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT Win32Window::OnFormMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND: {
      const int index = LOWORD(wp) - kControlIdBase;
      if (HIWORD(wp) == BN_CLICKED && index > 0 && index < static_cast<int>(Element::kCount) &&
          Design(static_cast<Element>(index)).kind == ElementKind::kButton) {
        // Handled by the loop or by the logic's next refresh, outside this
        // procedure.
        pending_.push_back({EventKind::kClick, static_cast<Element>(index)});
        return 0;
      }
      break;
    }
    case WM_CLOSE:
      pending_.push_back({EventKind::kClose, Element::Form1});
      return 0;
    case WM_QUERYENDSESSION:
      return updating_ ? FALSE : TRUE;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT: {
      const int index = GetDlgCtrlID(reinterpret_cast<HWND>(lp)) - kControlIdBase;
      if (index <= 0 || index >= static_cast<int>(Element::kCount)) break;
      HDC dc = reinterpret_cast<HDC>(wp);
      SetTextColor(dc, colors_[static_cast<std::size_t>(index)]);
      if (Design(static_cast<Element>(index)).kind == ElementKind::kTextBox) {
        SetBkColor(dc, RGB(255, 255, 255));
        return reinterpret_cast<LRESULT>(whiteBrush_);
      }
      SetBkMode(dc, TRANSPARENT);
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case kMsgQueryStyle:
      if (wp < controls_.size()) {
        return static_cast<LRESULT>(colors_[wp] | (bold_[wp] ? (1u << 24) : 0u));
      }
      return -1;
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT CALLBACK Win32Window::IndicatorProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT box;
    GetClientRect(hwnd, &box);
    FillRect(dc, &box, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawEdge(dc, &box, EDGE_SUNKEN, BF_RECT);
    if (GetWindowLongPtrW(hwnd, GWLP_USERDATA) == 1) DrawCheckMark(dc, box);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

void Win32Window::ShowPortSetting(PortSettingEvents& events) {
  const ElementDesign& d = Design(DialogElement::frmPortSetting);
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  RECT frame{0, 0, Px(d.width, true), Px(d.height, false)};
  AdjustWindowRectEx(&frame, style, FALSE, WS_EX_DLGMODALFRAME);
  RECT owner{};
  GetWindowRect(form_, &owner);
  const int w = frame.right - frame.left;
  const int h = frame.bottom - frame.top;
  const int x = owner.left + ((owner.right - owner.left) - w) / 2;
  const int y = owner.top + ((owner.bottom - owner.top) - h) / 2;
  std::wstring keep;
  dialog_ = CreateWindowExW(WS_EX_DLGMODALFRAME, kPortSettingClass, W(d.content, &keep), style, x,
                            y, w, h, form_, nullptr, instance_, this);
  if (dialog_ == nullptr) return;

  for (auto e : {DialogElement::Label1, DialogElement::Combo1, DialogElement::Command1}) {
    const ElementDesign& c = Design(e);
    const wchar_t* cls = L"STATIC";
    DWORD ctlStyle = WS_CHILD | WS_VISIBLE;
    int height = Px(c.height, false);
    if (c.kind == ElementKind::kComboList) {
      // A list that takes only its own entries: no typed text.
      cls = L"COMBOBOX";
      ctlStyle |= CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
      height += kComboListRows * Px(c.height, false);
    } else if (c.kind == ElementKind::kButton) {
      cls = L"BUTTON";
      ctlStyle |= BS_DEFPUSHBUTTON | WS_TABSTOP;
    } else {
      ctlStyle |= SS_LEFT | SS_NOPREFIX;
    }
    const int id = kDialogControlIdBase + static_cast<int>(e);
    HWND hwnd =
        CreateWindowExW(0, cls, W(c.content, &keep), ctlStyle, Px(c.left, true), Px(c.top, false),
                        Px(c.width, true), height, dialog_,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
    SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    if (e == DialogElement::Combo1) combo_ = hwnd;
  }

  dialogEvents_ = &events;
  events.Load();
  EnableWindow(form_, FALSE);
  ShowWindow(dialog_, SW_SHOW);
  SetFocus(combo_);
  // Modal: this returns only once the dialog is gone.
  MSG msg;
  while (dialog_ != nullptr) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) EndProgram();
    if (dialog_ == nullptr || !IsDialogMessageW(dialog_, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    DispatchEvents();
  }
  dialogEvents_ = nullptr;
  EnableWindow(form_, TRUE);
  SetActiveWindow(form_);
}

LRESULT Win32Window::OnDialogMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  const int okId = kDialogControlIdBase + static_cast<int>(DialogElement::Command1);
  switch (msg) {
    case WM_COMMAND:
      if ((LOWORD(wp) == okId && HIWORD(wp) == BN_CLICKED) || LOWORD(wp) == IDOK) {
        pending_.push_back({EventKind::kDialogOk, Element::Form1});
        return 0;
      }
      if (LOWORD(wp) == IDCANCEL) {
        PostMessageW(hwnd, WM_CLOSE, 0, 0);
        return 0;
      }
      break;
    case WM_CLOSE:
      // Closed without OK: the choice stays as it was.
      UnloadPortSetting();
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

void Win32Window::AddComboItem(const Text& item) {
  SendMessageW(combo_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(W(item)));
}

void Win32Window::SetComboIndex(std::int32_t index) {
  SendMessageW(combo_, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

std::int32_t Win32Window::ComboIndex() {
  return static_cast<std::int32_t>(SendMessageW(combo_, CB_GETCURSEL, 0, 0));
}

void Win32Window::UnloadPortSetting() {
  if (dialog_ == nullptr) return;
  EnableWindow(form_, TRUE);  // before the owner loses its active child
  DestroyWindow(dialog_);
  dialog_ = nullptr;
  combo_ = nullptr;
}

}  // namespace updtool::win32
