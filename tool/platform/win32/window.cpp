#include "platform/win32/window.h"

#include <commctrl.h>
#include <objbase.h>

#include <string>
#include <thread>

#include "platform/win32/accessible.h"
#include "platform/win32/indicator.h"

namespace updtool::win32 {
namespace {

constexpr wchar_t kShutdownReason[] = L"A printer firmware update is running.";
constexpr DWORD kFormStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr DWORD kDialogExStyle = WS_EX_DLGMODALFRAME;

const wchar_t* W(const Text& t) {
  return reinterpret_cast<const wchar_t*>(t.c_str());
}
std::wstring Wide(std::u16string_view t) {
  return std::wstring(t.begin(), t.end());
}

Text WindowText(HWND hwnd) {
  const int n = GetWindowTextLengthW(hwnd);
  std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
  const int got = GetWindowTextW(hwnd, text.data(), n + 1);
  return Text(reinterpret_cast<const char16_t*>(text.data()), static_cast<std::size_t>(got));
}

// Entries of newer systems, bound where they exist.
template <typename Fn>
Fn User32Entry(const char* name) {
  return reinterpret_cast<Fn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

// Per-monitor DPI awareness, v2 where the system has it.
void BecomeDpiAware() {
  using SetContext = BOOL(WINAPI*)(HANDLE);
  if (auto set = User32Entry<SetContext>("SetProcessDpiAwarenessContext")) {
    if (set(reinterpret_cast<HANDLE>(-4)) || set(reinterpret_cast<HANDLE>(-3))) return;
  }
  SetProcessDPIAware();
}

int WindowDpi(HWND hwnd) {
  using GetDpi = UINT(WINAPI*)(HWND);
  if (auto get = User32Entry<GetDpi>("GetDpiForWindow")) {
    if (const UINT dpi = get(hwnd)) return static_cast<int>(dpi);
  }
  HDC dc = GetDC(hwnd);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(hwnd, dc);
  return dpi > 0 ? dpi : 96;
}

// The outer size of a window whose client area is `width` x `height` twips.
SIZE FrameSize(const ElementDesign& d, DWORD style, DWORD exStyle, int dpi) {
  RECT frame{0, 0, Px(d.width, dpi), Px(d.height, dpi)};
  using Adjust = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
  if (auto adjust = User32Entry<Adjust>("AdjustWindowRectExForDpi")) {
    adjust(&frame, style, FALSE, exStyle, static_cast<UINT>(dpi));
  } else {
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  }
  return {frame.right - frame.left, frame.bottom - frame.top};
}

bool IsStepLabel(Element e) {
  for (std::size_t i = 0; i < kStepCount; ++i) {
    if (ElementsOf(static_cast<Step>(i)).label == e) return true;
  }
  return false;
}

// Identifiers of the naming labels of the text boxes, beyond every element's.
constexpr int kNamingLabelId = kControlIdBase + 100;

}  // namespace

Win32Window::Win32Window(HINSTANCE instance) : instance_(instance) {}

Win32Window::~Win32Window() {
  if (whiteBrush_ != nullptr) DeleteObject(whiteBrush_);
}

template <typename F>
auto Win32Window::Invoke(F&& task) -> std::invoke_result_t<F&> {
  using Result = std::invoke_result_t<F&>;
  if (GetCurrentThreadId() == windowThread_) return task();
  if constexpr (std::is_void_v<Result>) {
    std::function<void()> run = [&] { task(); };
    SendMessageW(form_, kMsgInvoke, 0, reinterpret_cast<LPARAM>(&run));
  } else {
    Result result{};
    std::function<void()> run = [&] { result = task(); };
    SendMessageW(form_, kMsgInvoke, 0, reinterpret_cast<LPARAM>(&run));
    return result;
  }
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
  return RegisterIndicatorClass(instance_);
}

std::vector<Fonts::Need> Win32Window::TextsToFit(int dpi) const {
  std::vector<Fonts::Need> texts;
  const auto add = [&](std::u16string_view text, const ElementDesign& d, bool bold) {
    if (!text.empty()) {
      texts.push_back({Wide(text), Px(d.width, dpi) - TextInset(d.kind, dpi), bold});
    }
  };
  for (const ElementDesign& d : Form1Design()) {
    const auto e = static_cast<Element>(&d - Form1Design().data());
    if (d.kind == ElementKind::kLabel || d.kind == ElementKind::kButton) {
      // A step's label is bold while the step is in progress.
      add(d.content, d, d.bold || IsStepLabel(e));
    }
  }
  // What the logic declares it shows beyond the design's texts.
  for (const ShownText& t : shown_) {
    const Element e = ElementOf(t.part);
    add(t.text, Design(e), Design(e).bold);
  }
  for (const ElementDesign& d : PortSettingDesign()) {
    if (d.kind == ElementKind::kLabel || d.kind == ElementKind::kButton) add(d.content, d, false);
  }
  return texts;
}

void Win32Window::LayOut(int dpi) {
  if (dpi != dpi_ || fonts_.Normal() == nullptr) fonts_.Fit(dpi, TextsToFit(dpi));
  dpi_ = dpi;
  for (std::size_t i = 1; i < controls_.size(); ++i) {
    if (controls_[i] == nullptr) continue;
    PlaceControl(controls_[i], Design(static_cast<Element>(i)), dpi);
    SendMessageW(controls_[i], WM_SETFONT, reinterpret_cast<WPARAM>(fonts_.For(bold_[i])), TRUE);
  }
  const SIZE form = FrameSize(Design(Element::Form1), kFormStyle, 0, dpi);
  SetWindowPos(form_, nullptr, 0, 0, form.cx, form.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (dialog_ != nullptr) {
    for (std::size_t i = 1; i < dialogControls_.size(); ++i) {
      PlaceControl(dialogControls_[i], Design(static_cast<DialogElement>(i)), dpi);
      SendMessageW(dialogControls_[i], WM_SETFONT, reinterpret_cast<WPARAM>(fonts_.Normal()), TRUE);
    }
    const SIZE d =
        FrameSize(Design(DialogElement::frmPortSetting), kDialogStyle, kDialogExStyle, dpi);
    SetWindowPos(dialog_, nullptr, 0, 0, d.cx, d.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  RedrawWindow(form_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

bool Win32Window::Create(std::vector<ShownText> shown) {
  windowThread_ = GetCurrentThreadId();
  shown_ = std::move(shown);
  BecomeDpiAware();
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);  // for the taskbar button
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);
  if (!RegisterClasses()) return false;
  whiteBrush_ = CreateSolidBrush(RGB(255, 255, 255));
  ReadHighContrast();

  // The fonts are fitted before the window exists, so that nobody waits on
  // the window while it measures.
  dpi_ = WindowDpi(nullptr);
  fonts_.Fit(dpi_, TextsToFit(dpi_));
  const ElementDesign& formDesign = Design(Element::Form1);
  const std::wstring caption = Wide(formDesign.content);
  form_ = CreateWindowExW(0, kForm1Class, caption.c_str(), kFormStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                          100, 100, nullptr, nullptr, instance_, this);
  if (form_ == nullptr) return false;
  for (std::size_t i = 1; i < controls_.size(); ++i) {
    const ElementDesign& d = Design(static_cast<Element>(i));
    if (d.kind == ElementKind::kWindow || d.kind == ElementKind::kComboList) continue;
    controls_[i] = CreateControl(instance_, form_, d, kControlIdBase + static_cast<int>(i), dpi_);
    if (controls_[i] == nullptr) return false;
    colors_[i] = d.foreColor;
    bold_[i] = d.bold;
  }
  // Labels lie under whatever they overlap (a step label runs under END,
  // the last one over the progress bar's edge).
  for (std::size_t i = 1; i < controls_.size(); ++i) {
    if (controls_[i] != nullptr && Design(static_cast<Element>(i)).kind == ElementKind::kLabel) {
      SetWindowPos(controls_[i], HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
  }
  if (!MakeAccessible()) return false;
  LayOut(WindowDpi(form_));  // the screen the window opened on may have its own
  // The focused button shows its focus from the start, not only once the
  // keyboard has been used.
  SendMessageW(form_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
  // Painted by the message loop, a control at a time, answering the system
  // in between.
  ShowWindow(form_, SW_SHOW);
  return true;
}

bool Win32Window::MakeAccessible() {
  // Each picture of a pair is named by what the pair marks and whether it
  // is done; the one shown tells the state.
  for (const CheckPair& p : CheckPairs()) {
    for (Element e : {p.blank, p.mark}) SetWindowTextW(Control(e), IndicatorName(e).c_str());
  }
  // oleacc names a text box by the static just before it in the z-order
  // (on Windows and under wine). The boxes have none in the design: each
  // gets one of no size, at no element's place, that shows nothing.
  const std::pair<Element, const wchar_t*> boxes[] = {{kFirmwareReadBackElement, kVersionBoxName},
                                                      {kMessageLineElement, kMessageLineName}};
  int id = kNamingLabelId;
  for (const auto& [box, name] : boxes) {
    HWND label = CreateWindowExW(
        0, L"STATIC", name, WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 0, 0, 0, form_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id++)), instance_, nullptr);
    if (label == nullptr) return false;
    HWND before = GetWindow(Control(box), GW_HWNDPREV);
    SetWindowPos(label, before != nullptr ? before : HWND_TOP, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  // The progress bar is named by its own text, which it does not show.
  SetWindowTextW(Control(kProgressElement), kProgressName);
  AnswerAsAccessible(Control(kProgressElement), AccessibleKind::kProgress);
  liveRegion_ = std::make_unique<Win32LiveRegion>(Control(kMessageLineElement));
  announcer_ = std::make_unique<MessageAnnouncer>(*liveRegion_);
  return true;
}

void Win32Window::Recolour() {
  ReadHighContrast();
  RedrawWindow(form_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  if (dialog_ != nullptr) {
    RedrawWindow(dialog_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  }
}

int Win32Window::Run(Form1Events& events, std::function<void()> load) {
  events_ = &events;
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (done == nullptr) return 1;
  std::thread logic([this, done, load = std::move(load)] {
    load();
    while (!ended_) Dispatch(queue_.Wait());
    SetEvent(done);
  });
  MSG msg;
  for (;;) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) break;  // the logic has ended the program
    if (got == -1) {
      // The loop cannot go on: the logic gets the close command, and its
      // thread stops once the event in hand is done, never in the middle of
      // an update.
      queue_.Push({EventKind::kClose});
      ended_ = true;
      break;
    }
    if (HandleKeys(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  AwaitLogic(done);
  logic.join();
  CloseHandle(done);
  return 0;
}

void Win32Window::AwaitLogic(HANDLE done) {
  // The logic's window operations are sent to this thread: they are
  // answered while it finishes.
  while (MsgWaitForMultipleObjects(1, &done, FALSE, INFINITE, QS_SENDMESSAGE) != WAIT_OBJECT_0) {
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

bool Win32Window::HandleKeys(MSG& msg) {
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN) {
    HWND focus = GetFocus();
    if (dialog_ != nullptr && (focus == dialog_ || IsChild(dialog_, focus))) {
      const bool cancel = focus == DialogControl(kCancelElement);
      queue_.Push({cancel ? EventKind::kDialogClose : EventKind::kDialogOk});
      return true;
    }
    for (Element button : {kStartElement, kEndElement}) {
      if (focus == Control(button)) {
        queue_.Push({EventKind::kClick, button});
        return true;
      }
    }
  }
  if (dialog_ != nullptr && IsDialogMessageW(dialog_, &msg)) return true;
  return form_ != nullptr && IsDialogMessageW(form_, &msg);
}

void Win32Window::Dispatch(const Event& event) {
  switch (event.kind) {
    case EventKind::kClick:
      // The logic judges whether the button was enabled for the click: one
      // queued while it was, handed on after the logic disabled it (a second
      // START), is dropped there.
      if (const auto button = ButtonOf(event.element)) events_->Click(*button);
      break;
    case EventKind::kClose:
      events_->CloseCommand();
      break;
    case EventKind::kDialogOk:
      Invoke([&] {
        if (dialog_ == nullptr) return;
        const LRESULT at = SendMessageW(DialogControl(kPrinterListElement), CB_GETCURSEL, 0, 0);
        if (at >= 0) dialogChoice_ = static_cast<std::size_t>(at);
        CloseDialog();
      });
      break;
    case EventKind::kDialogClose:
      Invoke([&] { CloseDialog(); });  // the choice stays as it was
      break;
  }
}

void Win32Window::SetCaption(Element e, const Text& text) {
  Invoke([&] {
    SetWindowTextW(e == kTitleElement ? form_ : Control(e), W(text));
    if (e == kMessageLineElement && announcer_ != nullptr) announcer_->Shown(text);
  });
}

void Win32Window::SetForeColor(Element e, Color color) {
  Invoke([&] {
    colors_[static_cast<std::size_t>(e)] = static_cast<COLORREF>(color & 0xFFFFFF);
    if (HWND hwnd = Control(e)) InvalidateRect(hwnd, nullptr, TRUE);
  });
}

void Win32Window::SetBold(Element e, bool bold) {
  Invoke([&] {
    bold_[static_cast<std::size_t>(e)] = bold;
    if (HWND hwnd = Control(e)) {
      SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_.For(bold)), TRUE);
    }
  });
}

void Win32Window::SetVisible(Element e, bool visible) {
  Invoke([&] {
    if (HWND hwnd = Control(e)) ShowWindow(hwnd, visible ? SW_SHOWNA : SW_HIDE);
  });
}

void Win32Window::SetEnabled(Element e, bool enabled) {
  Invoke([&] {
    if (HWND hwnd = Control(e)) EnableWindow(hwnd, enabled ? TRUE : FALSE);
  });
}

void Win32Window::ShowProgress(std::int32_t value) {
  Invoke([&] {
    SendMessageW(Control(kProgressElement), PBM_SETPOS, static_cast<WPARAM>(value), 0);
    taskbar_.SetValue(value);
  });
}

void Win32Window::ShowCourse(UpdateCourse course) {
  Invoke([&] {
    const auto running = [](UpdateCourse c) {
      return c == UpdateCourse::kRunning || c == UpdateCourse::kTrouble;
    };
    // While the update runs the system stays awake and a shutdown waits.
    if (running(course) && !running(course_)) {
      SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED);
      ShutdownBlockReasonCreate(form_, kShutdownReason);
    } else if (!running(course) && running(course_)) {
      ShutdownBlockReasonDestroy(form_);
      SetThreadExecutionState(ES_CONTINUOUS);
    }
    course_ = course;
    taskbar_.SetCourse(course);
  });
}

MessageAnswer Win32Window::Ask(const Text& text, MessageButtons buttons) {
  // No title of the box's own: the application's title shows.
  const std::wstring title = Wide(kApplicationTitle);
  UINT type = MB_OK;
  if (buttons == MessageButtons::kAbortRetryIgnore) type = MB_ABORTRETRYIGNORE;
  if (buttons == MessageButtons::kYesNo) type = MB_YESNO | MB_DEFBUTTON2 | MB_ICONWARNING;
  const int answer = Invoke([&] {
    HWND owner = dialog_ != nullptr ? dialog_ : form_;
    return ::MessageBoxW(owner, W(text), title.c_str(), type | MB_SETFOREGROUND);
  });
  switch (answer) {
    case IDABORT:
      return MessageAnswer::kAbort;
    case IDRETRY:
      return MessageAnswer::kRetry;
    case IDIGNORE:
      return MessageAnswer::kIgnore;
    case IDYES:
      return MessageAnswer::kYes;
    case IDNO:
      return MessageAnswer::kNo;
    default:
      return MessageAnswer::kOk;
  }
}

void Win32Window::Refresh() {
  // The window thread paints on its own as soon as it is free, which it
  // always is; what is left to do here is to hand the clicks and close
  // commands that came meanwhile to the logic.
  while (const auto event = queue_.TryPop()) Dispatch(*event);
}

void Win32Window::EndProgram() {
  // The logic's thread leaves its loop once the logic has unwound; the
  // window thread's loop ends with it.
  ended_ = true;
  PostThreadMessageW(windowThread_, WM_QUIT, 0, 0);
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
  if (msg == TaskbarProgress::ButtonCreatedMessage()) {
    taskbar_.Attach(hwnd);
    return 0;
  }
  switch (msg) {
    case kMsgInvoke:
      (*reinterpret_cast<std::function<void()>*>(lp))();
      return 0;
    case WM_COMMAND: {
      const int index = LOWORD(wp) - kControlIdBase;
      if (HIWORD(wp) == BN_CLICKED && index > 0 && index < static_cast<int>(Element::kCount) &&
          Design(static_cast<Element>(index)).kind == ElementKind::kButton) {
        queue_.Push({EventKind::kClick, static_cast<Element>(index)});
        return 0;
      }
      break;
    }
    case WM_CLOSE:
      queue_.Push({EventKind::kClose});
      return 0;
    case WM_QUERYENDSESSION:
      return course_ == UpdateCourse::kRunning || course_ == UpdateCourse::kTrouble ? FALSE : TRUE;
    case WM_DPICHANGED: {
      // The system suggests where the window goes; the layout sizes it.
      if (const auto* suggested = reinterpret_cast<const RECT*>(lp)) {
        SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      LayOut(HIWORD(wp));
      return 0;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
      if (const LRESULT brush =
              ControlColours(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp)))
        return brush;
      break;
    case WM_SETTINGCHANGE:
    case WM_SYSCOLORCHANGE:
      Recolour();
      break;
    case kMsgQueryStyle:
      if (wp < controls_.size()) {
        return static_cast<LRESULT>(colors_[wp] | (bold_[wp] ? (1u << 24) : 0u));
      }
      return -1;
    case kMsgCheckLayout:
      return CheckLayout();
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT Win32Window::ControlColours(HDC dc, HWND control) const {
  const int index = GetDlgCtrlID(control) - kControlIdBase;
  if (index <= 0 || index >= static_cast<int>(Element::kCount)) return 0;
  const bool textBox = Design(static_cast<Element>(index)).kind == ElementKind::kTextBox;
  if (HighContrast()) {
    // The system's colours only: what red and blue say, the words say too.
    SetTextColor(dc, GetSysColor(textBox ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
    SetBkColor(dc, GetSysColor(textBox ? COLOR_WINDOW : COLOR_BTNFACE));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(textBox ? COLOR_WINDOW : COLOR_BTNFACE));
  }
  SetTextColor(dc, colors_[static_cast<std::size_t>(index)]);
  if (textBox) {
    SetBkColor(dc, RGB(255, 255, 255));
    return reinterpret_cast<LRESULT>(whiteBrush_);
  }
  SetBkMode(dc, TRANSPARENT);
  return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

LRESULT Win32Window::CheckLayout() const {
  int misfits = 0;
  int first = 0;
  const auto check = [&](HWND hwnd, ElementKind kind, const std::wstring& text, HFONT font,
                         int number) {
    if (hwnd == nullptr || text.empty()) return;
    RECT client{};
    GetClientRect(hwnd, &client);
    int room = client.right - client.left;
    if (kind == ElementKind::kTextBox) {
      const auto margins = static_cast<DWORD>(SendMessageW(hwnd, EM_GETMARGINS, 0, 0));
      room -= LOWORD(margins) + HIWORD(margins);
    } else if (kind == ElementKind::kButton) {
      room -= TextInset(kind, dpi_);
    }
    if (TextWidth(font, text) > room) {
      if (misfits++ == 0) first = number;
    }
  };
  for (std::size_t i = 1; i < controls_.size(); ++i) {
    const auto e = static_cast<Element>(i);
    const ElementDesign& d = Design(e);
    // The firmware read-back box shows the printer's own version, which may
    // be cut.
    if (e == kFirmwareReadBackElement) continue;
    if (d.kind != ElementKind::kLabel && d.kind != ElementKind::kButton &&
        d.kind != ElementKind::kTextBox) {
      continue;
    }
    const Text shown = WindowText(controls_[i]);
    const std::wstring text(shown.begin(), shown.end());
    check(controls_[i], d.kind, text, fonts_.For(bold_[i] || IsStepLabel(e)), static_cast<int>(i));
  }
  for (const ShownText& t : shown_) {
    const Element e = ElementOf(t.part);
    check(Control(e), Design(e).kind, Wide(t.text), fonts_.For(Design(e).bold),
          static_cast<int>(e));
  }
  if (dialog_ != nullptr) {
    for (std::size_t i = 1; i < dialogControls_.size(); ++i) {
      const ElementDesign& d = Design(static_cast<DialogElement>(i));
      if (d.kind == ElementKind::kLabel || d.kind == ElementKind::kButton) {
        check(dialogControls_[i], d.kind, Wide(d.content), fonts_.Normal(),
              64 + static_cast<int>(i));
      }
    }
  }
  return misfits | (first << 16);
}

std::optional<std::size_t> Win32Window::ChoosePrinter(std::span<const Text> printers) {
  const bool created = Invoke([&] {
    const ElementDesign& d = Design(DialogElement::frmPortSetting);
    const SIZE size = FrameSize(d, kDialogStyle, kDialogExStyle, dpi_);
    RECT owner{};
    GetWindowRect(form_, &owner);
    const int x = owner.left + ((owner.right - owner.left) - size.cx) / 2;
    const int y = owner.top + ((owner.bottom - owner.top) - size.cy) / 2;
    const std::wstring caption = Wide(d.content);
    dialog_ = CreateWindowExW(kDialogExStyle, kPortSettingClass, caption.c_str(), kDialogStyle, x,
                              y, size.cx, size.cy, form_, nullptr, instance_, this);
    if (dialog_ == nullptr) return false;
    for (std::size_t i = 1; i < dialogControls_.size(); ++i) {
      const ElementDesign& c = Design(static_cast<DialogElement>(i));
      dialogControls_[i] =
          CreateControl(instance_, dialog_, c, kDialogControlIdBase + static_cast<int>(i), dpi_);
      SendMessageW(dialogControls_[i], WM_SETFONT, reinterpret_cast<WPARAM>(fonts_.Normal()),
                   FALSE);
    }
    for (const Text& printer : printers) {
      SendMessageW(DialogControl(kPrinterListElement), CB_ADDSTRING, 0,
                   reinterpret_cast<LPARAM>(W(printer)));
    }
    SendMessageW(DialogControl(kPrinterListElement), CB_SETCURSEL, 0, 0);
    // OK is the default: Enter confirms.
    SendMessageW(DialogControl(kOkElement), BM_SETSTYLE, BS_DEFPUSHBUTTON, FALSE);
    // The list is named by the label above it, just before it in the
    // z-order, not by the printer it shows.
    AnswerAsAccessible(DialogControl(kPrinterListElement), AccessibleKind::kNamedByLabel);
    return true;
  });
  if (!created) return std::nullopt;

  dialogChoice_.reset();
  Invoke([&] {
    EnableWindow(form_, FALSE);
    ShowWindow(dialog_, SW_SHOW);
    SetFocus(DialogControl(kPrinterListElement));
  });
  // Modal: this returns only once the dialog is gone. The window thread
  // goes on answering meanwhile; this thread waits for the dialog's events.
  while (Invoke([&] { return dialog_ != nullptr; })) Dispatch(queue_.Wait());
  Invoke([&] {
    EnableWindow(form_, TRUE);
    SetActiveWindow(form_);
  });
  return dialogChoice_;
}

LRESULT Win32Window::OnDialogMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  const int okId = kDialogControlIdBase + static_cast<int>(kOkElement);
  const int cancelId = kDialogControlIdBase + static_cast<int>(kCancelElement);
  switch (msg) {
    case WM_COMMAND:
      if ((LOWORD(wp) == okId && HIWORD(wp) == BN_CLICKED) || LOWORD(wp) == IDOK) {
        queue_.Push({EventKind::kDialogOk});
        return 0;
      }
      if ((LOWORD(wp) == cancelId && HIWORD(wp) == BN_CLICKED) || LOWORD(wp) == IDCANCEL) {
        queue_.Push({EventKind::kDialogClose});
        return 0;
      }
      break;
    case WM_CLOSE:
      queue_.Push({EventKind::kDialogClose});
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

void Win32Window::CloseDialog() {
  if (dialog_ == nullptr) return;
  EnableWindow(form_, TRUE);  // before the owner loses its active child
  DestroyWindow(dialog_);
  dialog_ = nullptr;
  dialogControls_ = {};
}

}  // namespace updtool::win32
