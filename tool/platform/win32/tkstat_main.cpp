// tkstat.exe: the console program. Arguments arrive as wide text, so any
// printer name can be given; output is UTF-8 when redirected and goes
// through the console's wide output when it is a console.
#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "history/history.h"
#include "platform/win32/services.h"

namespace {

using namespace updtool;

std::atomic<bool> g_interrupted{false};

// Ctrl+C and Ctrl+Break during an update reach the logic (which ends the
// update only where END could); otherwise they end the program as usual.
BOOL WINAPI OnConsoleControl(DWORD type) {
  if ((type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT) && win32::Win32UpdateGuard::Held()) {
    g_interrupted = true;
    return TRUE;
  }
  return FALSE;
}

bool IsConsole(HANDLE h) {
  DWORD mode = 0;
  return h != nullptr && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode) != 0;
}

class Win32Console final : public Console {
 public:
  void Out(std::string_view text) override { Write(GetStdHandle(STD_OUTPUT_HANDLE), text); }
  void Err(std::string_view text) override { Write(GetStdHandle(STD_ERROR_HANDLE), text); }
  bool ErrIsConsole() override { return IsConsole(GetStdHandle(STD_ERROR_HANDLE)); }
  std::optional<bool> Confirm(std::string_view question) override {
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    if (!IsConsole(in)) return std::nullopt;
    Err(question);
    wchar_t line[64] = {};
    DWORD got = 0;
    if (!ReadConsoleW(in, line, 63, &got, nullptr)) return std::nullopt;
    return got > 0 && (line[0] == L'y' || line[0] == L'Y');
  }
  bool TakeInterrupt() override { return g_interrupted.exchange(false); }

 private:
  static void Write(HANDLE h, std::string_view text) {
    if (IsConsole(h)) {
      const std::u16string wide = FromUtf8(text);
      DWORD written = 0;
      WriteConsoleW(h, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
      return;
    }
    DWORD written = 0;
    WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  }
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
  Win32Console console;
  ConsoleWindow window(console);
  win32::Win32Platform platform(window, &console, [&](const std::string& why) {
    window.FinishOutput();
    console.Err("tkstat: " + why + "\n");
  });

  std::vector<Text> args;
  for (int i = 1; i < argc; ++i) {
    const std::wstring a = argv[i];
    args.emplace_back(a.begin(), a.end());
  }
  return cli::Run(args, platform.platform(), window);
}
