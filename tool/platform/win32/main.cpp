// UpdTool.exe: the main window, its services, and start-up as the window
// loads. One instance at a time.
#include <windows.h>

#include "platform/win32/fleet.h"
#include "platform/win32/services.h"
#include "platform/win32/window.h"
#include "shell/form1.h"

namespace {

constexpr wchar_t kInstanceMutex[] = L"Local\\UpdTool.HR70.SingleInstance";
constexpr wchar_t kAlreadyRunning[] =
    L"The update tool is already running. Use the window that is open.";
constexpr wchar_t kUpdateRunning[] =
    L"An update is already running on this PC (tkstat or a deployment system). Wait until it "
    L"has finished.";
// The exit code when another update holds the machine-wide guard (as tkstat's).
constexpr int kExitBusy = 7;

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  using namespace updtool;
  HANDLE mutex = CreateMutexW(nullptr, TRUE, kInstanceMutex);
  if (mutex != nullptr && GetLastError() == ERROR_ALREADY_EXISTS) {
    std::wstring title(std::begin(kApplicationTitle), std::end(kApplicationTitle) - 1);
    MessageBoxW(nullptr, kAlreadyRunning, title.c_str(), MB_OK | MB_ICONINFORMATION);
    return 1;
  }
  win32::Win32UpdateGuard guard;
  if (!guard.Acquire()) {
    std::wstring title(std::begin(kApplicationTitle), std::end(kApplicationTitle) - 1);
    MessageBoxW(nullptr, kUpdateRunning, title.c_str(), MB_OK | MB_ICONINFORMATION);
    return kExitBusy;
  }

  win32::Win32Window window(instance);
  win32::Win32Spooler spooler;
  win32::Win32Clock clock;
  win32::Win32Files files;
  win32::Win32Loader loader;
  BoundTkStat api(loader, window);
  ToolState state;
  // A history that cannot be written never stops or changes the update.
  win32::Win32HistoryFile history(
      [](const std::string& why) { OutputDebugStringA(("UpdTool: " + why + "\n").c_str()); });
  ToolContext context{window, spooler, clock, files, api, state};
  context.history = &history;
  Form1 form(context);
  if (!window.Create(MessageLineTexts())) return 1;
  // Start-up runs on the logic's thread, as everything of the logic does.
  return window.Run(form, [&form] { form.Load(); });
}
