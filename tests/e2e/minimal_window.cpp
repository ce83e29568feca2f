// The baseline of the update benchmark's memory figure: a minimal Win32
// window program with a few static controls and a progress bar, nothing
// else. It closes itself after the given number of milliseconds.
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <cstdlib>

namespace {

LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_TIMER || msg == WM_CLOSE) {
    DestroyWindow(hwnd);
    return 0;
  }
  if (msg == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR args, int) {
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);
  WNDCLASSW wc{};
  wc.lpfnWndProc = Proc;
  wc.hInstance = instance;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = L"MinimalWindow";
  RegisterClassW(&wc);
  HWND w =
      CreateWindowW(L"MinimalWindow", L"Minimal", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT,
                    CW_USEDEFAULT, 400, 400, nullptr, nullptr, instance, nullptr);
  for (int i = 0; i < 8; ++i) {
    CreateWindowW(L"STATIC", L"A label of the window", WS_CHILD | WS_VISIBLE, 10, 10 + 25 * i, 300,
                  20, w, nullptr, instance, nullptr);
  }
  HWND bar = CreateWindowW(PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE, 10, 220, 300, 30, w,
                           nullptr, instance, nullptr);
  SendMessageW(bar, PBM_SETPOS, 50, 0);
  SetTimer(w, 1, static_cast<UINT>(args != nullptr && *args ? _wtoi(args) : 3000), nullptr);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
