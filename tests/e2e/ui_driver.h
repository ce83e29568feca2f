// Drives UpdTool.exe from outside, as a user would: finds its windows, reads
// what they show and presses their buttons with window messages.
#pragma once

#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "window/layout.h"

namespace e2e {

using updtool::Element;

// One run of UpdTool.exe.
class ToolProcess {
 public:
  // Starts `exe` with the emulated printer's scenario file and the given
  // working folder.
  bool Start(const std::wstring& exe, const std::wstring& scenarioFile,
             const std::wstring& workingDir);
  ~ToolProcess();
  bool Running() const;
  // Waits for the process to end; its exit code, or -1 on time-out.
  int WaitExit(std::chrono::milliseconds limit);
  void Kill();
  DWORD Id() const { return info_.dwProcessId; }

 private:
  PROCESS_INFORMATION info_{};
};

// Polls `condition` every 100 ms until it holds or `limit` has passed.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit);

class MainWindow {
 public:
  // Finds Form1 of the process `pid`.
  bool Find(DWORD pid, std::chrono::milliseconds limit);
  HWND Handle() const { return form_; }
  std::wstring Text(Element e) const;
  bool Visible(Element e) const;
  bool Enabled(Element e) const;
  std::uint32_t Color(Element e) const;  // 0x00BBGGRR
  bool Bold(Element e) const;
  int Progress() const;
  // Presses a button as a mouse click would; a disabled button ignores it.
  void Click(Element e) const;
  // The window's close command.
  void Close() const;
  // Has the window paint everything it shows now, and waits until it has
  // (or until the window thread has been busy for `limit`), so that a
  // screenshot shows what the controls hold.
  void Repaint(std::chrono::milliseconds limit) const;
  // A check mark shows and its blank is hidden.
  bool Done(Element blank, Element mark) const { return Visible(mark) && !Visible(blank); }

 private:
  HWND Control(Element e) const;
  HWND form_ = nullptr;
};

// Asks a window every `period` whether it answers (a WM_NULL sent with a
// time limit) from a thread of its own, and keeps how long each answer
// took, as the system does to tell a window that is not responding.
class ResponseProbe {
 public:
  ResponseProbe(HWND window, std::chrono::milliseconds period);
  ~ResponseProbe();
  // Stops probing; the answers' times in milliseconds, in order (a probe
  // that got no answer within 10 s counts as 10,000).
  std::vector<double> Stop();

 private:
  HWND window_;
  std::chrono::milliseconds period_;
  std::atomic<bool> stop_{false};
  std::vector<double> times_;
  std::thread thread_;
};

// The value at the fraction `q` (0 to 1) of `times`, sorted; 0 when empty.
double Percentile(std::vector<double> times, double q);

// Every visible top-level window of the process `pid` (the main window, a
// message box, the printer selection) paints what it shows now, as
// MainWindow::Repaint, so that a screenshot shows what they hold.
void RepaintWindowsOf(DWORD pid, std::chrono::milliseconds limit);

// A message box of the process: its text, and pressing one of its buttons.
struct MessageBoxView {
  HWND box = nullptr;
  std::wstring title;
  std::wstring text;
};
bool FindMessageBox(DWORD pid, std::chrono::milliseconds limit, MessageBoxView* view);
void PressMessageBoxButton(const MessageBoxView& view, int buttonId);  // IDOK, IDABORT, ...

// The printer-selection dialog.
struct SelectionDialog {
  HWND dialog = nullptr;
  std::wstring title;
  std::vector<std::wstring> entries;
  int selected = -1;
};
bool FindSelectionDialog(DWORD pid, std::chrono::milliseconds limit, SelectionDialog* view);
void ChooseAndConfirm(const SelectionDialog& view, int index);

// Saves the whole screen as a BMP file.
bool SaveScreenshot(const std::wstring& path);

}  // namespace e2e
