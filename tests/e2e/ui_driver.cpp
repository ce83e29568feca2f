/*
 * Drives another process's windows from outside. ToolProcess launches the tool and hands it the
 * scenario path through an inherited environment variable. The Find functions poll with WaitFor,
 * enumerating top-level windows every 100 ms until a visible window of the wanted class and
 * process appears, and MainWindow then reaches controls by id under that window. Reads go through
 * Ask, so a hung tool costs a test at most 5 s per query. ResponseProbe times WM_NULL answers on
 * its own thread, and SaveScreenshot writes the screen as a 24-bit BMP.
 */
#include "ui_driver.h"

#include <commctrl.h>

#include <algorithm>
#include <thread>

#include "platform/win32/window.h"

namespace e2e {
namespace {

using updtool::win32::kControlIdBase;
using updtool::win32::kDialogControlIdBase;

// Carries the process id and class into FindTopLevel through the LPARAM, and carries the match
// back out in `found`.
struct Search {
  DWORD pid;
  const wchar_t* className;
  HWND found;
};

BOOL CALLBACK FindTopLevel(HWND hwnd, LPARAM lp) {
  auto* s = reinterpret_cast<Search*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  wchar_t cls[64] = {};
  GetClassNameW(hwnd, cls, 64);
  // Returning FALSE ends EnumWindows at the first match. Hidden windows of the right class and
  // process are passed over.
  if (pid == s->pid && lstrcmpW(cls, s->className) == 0 && IsWindowVisible(hwnd)) {
    s->found = hwnd;
    return FALSE;
  }
  return TRUE;
}

HWND FindWindowOf(DWORD pid, const wchar_t* className, std::chrono::milliseconds limit) {
  Search s{pid, className, nullptr};
  WaitFor(
      [&] {
        // Cleared before each pass. If `limit` runs out with no match, the caller gets nullptr.
        s.found = nullptr;
        EnumWindows(&FindTopLevel, reinterpret_cast<LPARAM>(&s));
        return s.found != nullptr;
      },
      limit);
  return s.found;
}

// Has `hwnd` and its children paint what they show now, and waits until
// they have (or until its thread has been busy for `limit`).
void RepaintWindow(HWND hwnd, std::chrono::milliseconds limit) {
  // Each control is sent its paint in turn and has painted when this returns
  // (the window thread answers at once: it never waits for the logic).
  RedrawWindow(hwnd, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  // Then whatever the window still had queued.
  DWORD_PTR result = 0;
  // Returns once the window's thread has taken the message, or after `limit` ms. The result is
  // ignored either way.
  SendMessageTimeoutW(hwnd, WM_NULL, 0, 0, SMTO_NORMAL, static_cast<UINT>(limit.count()), &result);
}

struct VisibleWindows {
  DWORD pid;
  std::vector<HWND> windows;
};

// Unlike FindTopLevel, this never stops early, so it gathers every visible top-level window of the
// process.
BOOL CALLBACK CollectVisible(HWND hwnd, LPARAM lp) {
  auto* v = reinterpret_cast<VisibleWindows*>(lp);
  DWORD owner = 0;
  GetWindowThreadProcessId(hwnd, &owner);
  if (owner == v->pid && IsWindowVisible(hwnd)) v->windows.push_back(hwnd);
  return TRUE;
}

// Sends a message to another process's window, giving up if it hangs.
DWORD_PTR Ask(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  DWORD_PTR result = 0;
  // On a time-out or a hung target, `result` stays 0. A failed query therefore reads as 0, for
  // example black from Color or 0 from Progress.
  SendMessageTimeoutW(hwnd, msg, wp, lp, SMTO_ABORTIFHUNG, 5000, &result);
  return result;
}

std::wstring TextOf(HWND hwnd) {
  wchar_t buf[1024] = {};
  // The system copies WM_GETTEXT's buffer across processes. Text longer than 1023 characters comes
  // back cut.
  Ask(hwnd, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(buf));
  return buf;
}

}  // namespace

bool ToolProcess::Start(const std::wstring& exe, const std::wstring& scenarioFile,
                        const std::wstring& workingDir) {
  // Stays set in this process, and the child inherits it because CreateProcessW gets no
  // environment block. A later Start overwrites it.
  SetEnvironmentVariableW(L"TKEMU_SCENARIO", scenarioFile.c_str());
  // CreateProcessW may write into the command line, hence the mutable buffer from data(). The
  // quotes keep a path with spaces as one argument.
  std::wstring command = L"\"" + exe + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  return CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        workingDir.c_str(), &startup, &info_) != 0;
}

ToolProcess::~ToolProcess() {
  Kill();
  // The handles are closed only here, after Kill has let the process end.
  if (info_.hProcess != nullptr) CloseHandle(info_.hProcess);
  if (info_.hThread != nullptr) CloseHandle(info_.hThread);
}

bool ToolProcess::Running() const {
  // A zero time-out just polls, and WAIT_TIMEOUT means the process is still alive.
  return info_.hProcess != nullptr && WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT;
}

int ToolProcess::WaitExit(std::chrono::milliseconds limit) {
  if (info_.hProcess == nullptr) return -1;
  // Returns -1 both when nothing was started and when `limit` passes first.
  if (WaitForSingleObject(info_.hProcess, static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0) {
    return -1;
  }
  DWORD code = 0;
  GetExitCodeProcess(info_.hProcess, &code);
  return static_cast<int>(code);
}

void ToolProcess::Kill() {
  if (Running()) {
    TerminateProcess(info_.hProcess, 99);
    // Waits up to 5 s so that the process has ended before the destructor closes its handles.
    WaitForSingleObject(info_.hProcess, 5000);
  }
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // The condition is checked at least once, even with a zero limit. With a 250 ms limit it is
    // checked at about 0, 100, 200 and 300 ms before giving up.
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

bool MainWindow::Find(DWORD pid, std::chrono::milliseconds limit) {
  form_ = FindWindowOf(pid, updtool::win32::kForm1Class, limit);
  return form_ != nullptr;
}

HWND MainWindow::Control(Element e) const {
  // Form1 stands for the form itself, and every other element is the child with id kControlIdBase
  // plus its enum value. Find must have succeeded first.
  return e == Element::Form1 ? form_ : GetDlgItem(form_, kControlIdBase + static_cast<int>(e));
}

std::wstring MainWindow::Text(Element e) const {
  return TextOf(Control(e));
}
bool MainWindow::Visible(Element e) const {
  return IsWindowVisible(Control(e)) != 0;
}
bool MainWindow::Enabled(Element e) const {
  return IsWindowEnabled(Control(e)) != 0;
}

std::uint32_t MainWindow::Color(Element e) const {
  // The answer packs the colour in the low 24 bits and bold in bit 24. For example, 0x010000FF
  // gives colour 0x0000FF (red) and Bold true.
  return static_cast<std::uint32_t>(
      Ask(form_, updtool::win32::kMsgQueryStyle, static_cast<WPARAM>(e), 0) & 0xFFFFFF);
}

bool MainWindow::Bold(Element e) const {
  return (Ask(form_, updtool::win32::kMsgQueryStyle, static_cast<WPARAM>(e), 0) & (1u << 24)) != 0;
}

int MainWindow::Progress() const {
  return static_cast<int>(Ask(Control(Element::ProgressBar1), PBM_GETPOS, 0, 0));
}

void MainWindow::Click(Element e) const {
  // Posted, so Click returns before the button acts, and callers poll for the outcome.
  PostMessageW(Control(e), BM_CLICK, 0, 0);
}
void MainWindow::Close() const {
  PostMessageW(form_, WM_CLOSE, 0, 0);
}
void MainWindow::Repaint(std::chrono::milliseconds limit) const {
  RepaintWindow(form_, limit);
}

void RepaintWindowsOf(DWORD pid, std::chrono::milliseconds limit) {
  VisibleWindows found{pid, {}};
  EnumWindows(&CollectVisible, reinterpret_cast<LPARAM>(&found));
  // Each window gets its own `limit`, so three windows can take up to three times `limit`.
  for (HWND hwnd : found.windows) RepaintWindow(hwnd, limit);
}

ResponseProbe::ResponseProbe(HWND window, std::chrono::milliseconds period)
    : window_(window), period_(period) {
  // Only this thread writes `times_`, and Stop reads it only after the join.
  thread_ = std::thread([this] {
    while (!stop_) {
      const auto sent = std::chrono::steady_clock::now();
      DWORD_PTR result = 0;
      const bool answered =
          SendMessageTimeoutW(window_, WM_NULL, 0, 0, SMTO_NORMAL, 10'000, &result) != 0;
      const auto took =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent)
              .count();
      // An unanswered probe is recorded as the full 10,000 ms.
      times_.push_back(answered ? took : 10'000.0);
      // Sleeping until `sent + period` keeps a fixed pace. If an answer took longer than the
      // period, the next probe goes out at once.
      std::this_thread::sleep_until(sent + period_);
    }
  });
}

ResponseProbe::~ResponseProbe() {
  Stop();
}

std::vector<double> ResponseProbe::Stop() {
  // `stop_` is only checked between probes, so Stop can wait up to 10 s plus one period.
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  // A second call, as the destructor makes, has nothing to join and returns the same times.
  return times_;
}

double Percentile(std::vector<double> times, double q) {
  if (times.empty()) return 0;
  std::sort(times.begin(), times.end());
  // Rounds q·(n−1) to the nearest index. With 400 times and q 0.99, 0.99·399+0.5 = 395.51 gives
  // index 395, and q 1 gives the maximum.
  const auto at = static_cast<std::size_t>(q * static_cast<double>(times.size() - 1) + 0.5);
  return times[at < times.size() ? at : times.size() - 1];
}

bool FindMessageBox(DWORD pid, std::chrono::milliseconds limit, MessageBoxView* view) {
  // "#32770" is the dialog class that message boxes use. Their message text sits in the static
  // control with id 0xFFFF.
  view->box = FindWindowOf(pid, L"#32770", limit);
  if (view->box == nullptr) return false;
  view->title = TextOf(view->box);
  view->text = TextOf(GetDlgItem(view->box, 0xFFFF));
  return true;
}

void PressMessageBoxButton(const MessageBoxView& view, int buttonId) {
  // Sends the same WM_COMMAND notification that the button itself would send to the box.
  PostMessageW(view.box, WM_COMMAND, MAKEWPARAM(buttonId, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(view.box, buttonId)));
}

bool FindSelectionDialog(DWORD pid, std::chrono::milliseconds limit, SelectionDialog* view) {
  view->dialog = FindWindowOf(pid, updtool::win32::kPortSettingClass, limit);
  if (view->dialog == nullptr) return false;
  view->title = TextOf(view->dialog);
  HWND combo = GetDlgItem(view->dialog,
                          kDialogControlIdBase + static_cast<int>(updtool::DialogElement::Combo1));
  // If the count fails it is CB_ERR (−1), and the loop then adds nothing.
  const auto count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    wchar_t item[512] = {};
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item));
    view->entries.push_back(item);
  }
  // Comes back as CB_ERR (−1) when no entry is selected.
  view->selected = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
  return true;
}

void ChooseAndConfirm(const SelectionDialog& view, int index) {
  HWND combo = GetDlgItem(view.dialog,
                          kDialogControlIdBase + static_cast<int>(updtool::DialogElement::Combo1));
  // Sent synchronously, and the click is posted only afterwards, so the dialog already holds the
  // new selection when it handles the click.
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  PostMessageW(GetDlgItem(view.dialog, kDialogControlIdBase +
                                           static_cast<int>(updtool::DialogElement::Command1)),
               BM_CLICK, 0, 0);
}

bool SaveScreenshot(const std::wstring& path) {
  HDC screen = GetDC(nullptr);
  const int w = GetSystemMetrics(SM_CXSCREEN);
  const int h = GetSystemMetrics(SM_CYSCREEN);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w;
  // A positive height makes a bottom-up DIB, which is the row order of a BMP file, so the bits are
  // written unchanged.
  info.bmiHeader.biHeight = h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, w, h, screen, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  // Rows are padded to 4 bytes. A width of 1366 gives 4098 bytes, rounded up to 4100.
  const DWORD stride = static_cast<DWORD>(((w * 3) + 3) & ~3);
  const DWORD imageSize = stride * static_cast<DWORD>(h);
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;
  // A 24-bit image has no palette, so the pixels start right after the 14- and 40-byte headers, at
  // offset 54.
  file.bfOffBits = sizeof file + sizeof info.bmiHeader;
  file.bfSize = file.bfOffBits + imageSize;
  bool ok = false;
  HANDLE out = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  // When the file or the bits are missing, the result is false, but the GDI objects below are
  // still released.
  if (out != INVALID_HANDLE_VALUE && bits != nullptr) {
    DWORD written = 0;
    ok = WriteFile(out, &file, sizeof file, &written, nullptr) &&
         WriteFile(out, &info.bmiHeader, sizeof info.bmiHeader, &written, nullptr) &&
         WriteFile(out, bits, imageSize, &written, nullptr);
    CloseHandle(out);
  }
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return ok;
}

}  // namespace e2e
