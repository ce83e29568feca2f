// Measures whole updates by UpdTool.exe on the emulated HR70:
// - with no delay of the emulator's own: the wall time from START to
//   "Compleat" against the sum of the waits the tool must make (22 s);
// - with the image sent at 500,000 bytes/s, as over USB: how long the main
//   window takes to answer a probe sent every 50 ms (the system calls a
//   window "Not Responding" after 5 s), and the tool's peak working set
//   against that of a minimal window program measured in the same run.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "messages.h"
#include "ui_driver.h"
// After windows.h (through the driver), which it needs.
#include <psapi.h>

using namespace std::chrono_literals;
using e2e::Element;

namespace {

constexpr std::wstring_view kReady = updtool::testing::kUpdateDue.Wide();
constexpr std::wstring_view kComplete = updtool::testing::kComplete.Wide();
constexpr double kMandatedWaitsS = 1 + 1 + 13 + 2 + 5;  // update mode, image, flash, restart, clear
constexpr double kMiB = 1024.0 * 1024.0;

SIZE_T PeakWorkingSet(DWORD pid) {
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  SIZE_T peak = 0;
  if (process != nullptr && GetProcessMemoryInfo(process, &counters, sizeof counters)) {
    peak = counters.PeakWorkingSetSize;
  }
  if (process != nullptr) CloseHandle(process);
  return peak;
}

struct Run {
  bool ok = false;
  double seconds = 0;
  SIZE_T peak = 0;
  std::vector<double> answers;  // ms
};

Run Update(const std::wstring& dir, const std::wstring& scenario, bool probe) {
  Run run;
  e2e::ToolProcess tool;
  e2e::MainWindow window;
  if (!tool.Start(dir + L"\\UpdTool.exe", scenario, dir) || !window.Find(tool.Id(), 60s) ||
      !e2e::WaitFor([&] { return window.Text(Element::Text5) == kReady; }, 30s) ||
      !e2e::WaitFor([&] { return window.Enabled(Element::Command1); }, 30s)) {
    std::printf("UpdTool.exe did not reach its ready state (is a printer installed?)\n");
    return run;
  }
  std::unique_ptr<e2e::ResponseProbe> prober;
  if (probe) prober = std::make_unique<e2e::ResponseProbe>(window.Handle(), 50ms);
  const auto start = std::chrono::steady_clock::now();
  window.Click(Element::Command1);
  run.ok = e2e::WaitFor([&] { return window.Text(Element::Text5) == kComplete; }, 5min);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (prober) run.answers = prober->Stop();
  run.peak = PeakWorkingSet(tool.Id());
  window.Click(Element::Command2);
  tool.WaitExit(30s);
  return run;
}

}  // namespace

int wmain() {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring dir = self;
  dir = dir.substr(0, dir.find_last_of(L"\\/"));
  const std::wstring fast = dir + L"\\bench-scenario.txt";
  std::ofstream(fast.c_str()) << "rewrite_delay_ms = 0\nrestart_ms = 0\n";
  const std::wstring usb = dir + L"\\bench-scenario-usb.txt";
  std::ofstream(usb.c_str()) << "rewrite_delay_ms = 0\nrestart_ms = 0\nbytes_per_second = 500000\n";

  double best = 1e9;
  for (int i = 0; i < 3; ++i) {
    const Run r = Update(dir, fast, false);
    if (!r.ok) return 1;
    std::printf("run %d (no emulator delays): %.2f s\n", i + 1, r.seconds);
    best = r.seconds < best ? r.seconds : best;
  }
  std::printf("full update: best %.2f s against %.0f s of mandated waits (%.3f of them)\n", best,
              kMandatedWaitsS, best / kMandatedWaitsS);

  const Run r = Update(dir, usb, true);
  if (!r.ok) return 1;
  std::printf(
      "at 500,000 bytes/s: %.2f s; window answers to %zu probes: 99th percentile %.1f ms, "
      "worst %.1f ms\n",
      r.seconds, r.answers.size(), e2e::Percentile(r.answers, 0.99),
      e2e::Percentile(r.answers, 1.0));

  // The baseline, measured the same way in the same prefix.
  e2e::ToolProcess minimal;
  SIZE_T baseline = 0;
  if (minimal.Start(dir + L"\\minimal_window.exe", L"", dir)) {
    Sleep(2000);
    baseline = PeakWorkingSet(minimal.Id());
    minimal.WaitExit(30s);
  }
  WIN32_FILE_ATTRIBUTE_DATA image{};
  GetFileAttributesExW((dir + L"\\HR70_0130.S").c_str(), GetFileExInfoStandard, &image);
  std::printf(
      "peak working set: UpdTool.exe %.1f MiB, minimal window program %.1f MiB, "
      "difference %.1f MiB (image %.1f MiB + 8 MiB allowed)\n",
      static_cast<double>(r.peak) / kMiB, static_cast<double>(baseline) / kMiB,
      (static_cast<double>(r.peak) - static_cast<double>(baseline)) / kMiB,
      static_cast<double>(image.nFileSizeLow) / kMiB);
  return 0;
}
