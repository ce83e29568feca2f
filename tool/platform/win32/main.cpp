// UpdTool.exe: the main window, its services, and start-up as the window
// loads. One instance at a time.
#include <windows.h>

#include "platform/win32/services.h"
#include "platform/win32/window.h"
#include "shell/events.h"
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
  win32::Win32Window window(instance);
  // A history that cannot be written never stops or changes the update.
  win32::Win32Platform platform(window, nullptr, [](const std::string& why) {
    OutputDebugStringA(("UpdTool: " + why + "\n").c_str());
  });
  if (!platform.platform().guard.Acquire()) {
    EventFacts facts;
    facts.program = "UpdTool";
    facts.message = Text(std::begin(kUpdateRunning), std::end(kUpdateRunning) - 1);
    std::string unused;
    platform.platform().events.Report(MakeEvent(EventId::kBusy, facts), &unused);
    std::wstring title(std::begin(kApplicationTitle), std::end(kApplicationTitle) - 1);
    MessageBoxW(nullptr, kUpdateRunning, title.c_str(), MB_OK | MB_ICONINFORMATION);
    return kExitBusy;
  }
  ToolState state;
  ToolContext context(platform.platform(), state, {}, "UpdTool");
  Form1 form(context);
  if (!window.Create(TextsToShow(context.constants))) return 1;
  // Start-up runs on the logic's thread, as everything of the logic does;
  // Run returns once the logic has ended the program.
  const int code = window.Run(form, [&form] { form.Load(); });
  CloseHandle(mutex);
  return code;
}
