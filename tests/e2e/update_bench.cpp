// Measures a whole update by UpdTool.exe on the emulated HR70 with no delay
// of its own: the wall time from START to "Compleat" against the sum of the
// waits the tool must make (22 s), and the tool's peak working set.
#include <cstdio>
#include <fstream>
#include <string>

#include "ui_driver.h"
// After windows.h (through the driver), which it needs.
#include <psapi.h>

using namespace std::chrono_literals;
using e2e::Element;

namespace {

constexpr wchar_t kReady[] = L"** Firmware Update.**   Push START button.";
constexpr wchar_t kComplete[] = L"** Compleat **     Push END button.";
constexpr double kMandatedWaitsS = 1 + 1 + 13 + 2 + 5;  // update mode, image, flash, restart, clear

}  // namespace

int wmain() {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring dir = self;
  dir = dir.substr(0, dir.find_last_of(L"\\/"));
  const std::wstring scenario = dir + L"\\bench-scenario.txt";
  std::ofstream(scenario.c_str()) << "rewrite_delay_ms = 0\nrestart_ms = 0\n";

  const int runs = 3;
  double best = 1e9;
  double worst = 0;
  SIZE_T peak = 0;
  for (int run = 0; run < runs; ++run) {
    e2e::ToolProcess tool;
    e2e::MainWindow window;
    if (!tool.Start(dir + L"\\UpdTool.exe", scenario, dir) || !window.Find(tool.Id(), 60s) ||
        !e2e::WaitFor([&] { return window.Text(Element::Text5) == kReady; }, 30s)) {
      std::printf("UpdTool.exe did not reach its ready state (is a printer installed?)\n");
      return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    window.Click(Element::Command1);
    e2e::WaitFor([&] { return window.Text(Element::Text5) == kComplete; }, 5min);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    best = seconds < best ? seconds : best;
    worst = seconds > worst ? seconds : worst;
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, tool.Id());
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (process != nullptr && GetProcessMemoryInfo(process, &counters, sizeof counters)) {
      peak = counters.PeakWorkingSetSize > peak ? counters.PeakWorkingSetSize : peak;
    }
    if (process != nullptr) CloseHandle(process);
    std::wprintf(L"run %d: %.2f s, \"%ls\", firmware \"%ls\"\n", run + 1, seconds,
                 window.Text(Element::Text5).c_str(), window.Text(Element::Text1).c_str());
    window.Click(Element::Command2);
    tool.WaitExit(30s);
  }
  std::printf("full update: best %.2f s, worst %.2f s over %d runs\n", best, worst, runs);
  std::printf("mandated waits: %.0f s; the tool's own time beyond them: %.2f s (best run)\n",
              kMandatedWaitsS, best - kMandatedWaitsS);
  std::printf("peak working set of UpdTool.exe: %.1f MiB\n",
              static_cast<double>(peak) / (1024.0 * 1024.0));
  return 0;
}
