// Runs the demo where there is no display to click on: starts UpdTool.exe,
// presses START as a technician would, presses END at the end, and saves
// screenshots of the start, the middle and the end beside itself.
#include <cstdio>
#include <string>

#include "ui_driver.h"

using namespace std::chrono_literals;
using e2e::Element;

int wmain() {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring dir = self;
  dir = dir.substr(0, dir.find_last_of(L"\\/"));
  wchar_t scenario[MAX_PATH] = {};
  GetEnvironmentVariableW(L"TKEMU_SCENARIO", scenario, MAX_PATH);
  const std::wstring shots = dir + L"\\demo-shots";
  CreateDirectoryW(shots.c_str(), nullptr);

  e2e::ToolProcess tool;
  e2e::MainWindow window;
  if (!tool.Start(dir + L"\\UpdTool.exe", scenario, dir) || !window.Find(tool.Id(), 60s)) {
    std::printf("UpdTool.exe did not open its window\n");
    return 1;
  }
  // Start-up has ended when one of the two buttons is left enabled.
  e2e::WaitFor([&] { return !window.Text(Element::Text5).empty(); }, 30s);
  e2e::WaitFor(
      [&] { return window.Enabled(Element::Command1) != window.Enabled(Element::Command2); }, 30s);
  std::wstring message = window.Text(Element::Text5);
  std::wprintf(L"UpdTool: %ls\n", message.c_str());
  window.Repaint(5s);
  e2e::SaveScreenshot(shots + L"\\1-start.bmp");
  if (window.Enabled(Element::Command1)) {
    window.Click(Element::Command1);
    std::printf("START pressed; the update takes about half a minute\n");
    e2e::WaitFor([&] { return window.Progress() >= 40; }, 60s);
    window.Repaint(5s);
    e2e::SaveScreenshot(shots + L"\\2-middle.bmp");
    e2e::WaitFor([&] { return window.Enabled(Element::Command2); }, 15min);
    message = window.Text(Element::Text5);
    std::wprintf(L"UpdTool: %ls (firmware \"%ls\")\n", message.c_str(),
                 window.Text(Element::Text1).c_str());
    window.Repaint(5s);
    e2e::SaveScreenshot(shots + L"\\3-end.bmp");
  }
  window.Click(Element::Command2);
  tool.WaitExit(30s);
  std::wprintf(L"screenshots in %ls\n", shots.c_str());
  return 0;
}
