// UpdTool.exe: the main window, its services, and start-up as the window
// loads. One instance at a time.
#include <windows.h>

#include "platform/win32/services.h"
#include "platform/win32/window.h"
#include "shell/form1.h"

namespace {

constexpr wchar_t kInstanceMutex[] = L"Local\\UpdTool.HR70.SingleInstance";
constexpr wchar_t kAlreadyRunning[] =
    L"The update tool is already running. Use the window that is open.";

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  using namespace updtool;
  HANDLE mutex = CreateMutexW(nullptr, TRUE, kInstanceMutex);
  if (mutex != nullptr && GetLastError() == ERROR_ALREADY_EXISTS) {
    std::wstring title(std::begin(kApplicationTitle), std::end(kApplicationTitle) - 1);
    MessageBoxW(nullptr, kAlreadyRunning, title.c_str(), MB_OK | MB_ICONINFORMATION);
    return 1;
  }

  win32::Win32Window window(instance);
  win32::Win32Spooler spooler;
  win32::Win32Clock clock;
  win32::Win32Files files;
  win32::Win32Loader loader;
  BoundTkStat api(loader, window);
  ToolState state;
  ToolContext context{window, spooler, clock, files, api, state};
  Form1 form(context);
  if (!window.Create(MessageLineTexts())) return 1;
  // Start-up runs on the logic's thread, as everything of the logic does.
  return window.Run(form, [&form] { form.Load(); });
}
