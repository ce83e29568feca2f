// The emulated printer as a language-monitor module: TKMON.DLL on Windows,
// libtkmon.so natively. Its scenario comes from the file named by the
// environment variable TKEMU_SCENARIO (a healthy HR70 without it), or from
// TkEmu_LoadScenario for in-process tests. A scenario file that cannot be
// read or taken refuses the module's load (DllMain, or MonitorAttach
// natively), so that the library that needs it does not load either and
// its caller reports so; the reason goes to stderr. It is strict unless the
// scenario says "strict = 0": what it does not know fails the call, so that
// the real programs meet the printer the tests hold them to. What it could
// not take, and every state or transcript write that failed, goes to stderr.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <type_traits>

#include "sim/emulated_printer.h"
#include "sim/scenario_file.h"
#include "sim/tkemu.h"
#include "tkmon.h"

#if defined(_WIN32)
#include <windows.h>
#endif

#define EMU_EXPORT extern "C" TKMON_EXPORT

namespace {

std::uint64_t NowMs() {
  using namespace std::chrono;
  static const auto start = steady_clock::now();
  return static_cast<std::uint64_t>(
      duration_cast<milliseconds>(steady_clock::now() - start).count());
}

struct Emulator {
  std::unique_ptr<sim::EmulatedPrinter> printer;  // null: a broken scenario, every call fails
  std::string error;
  std::size_t unexpectedShown = 0;
  std::size_t sinkErrorsShown = 0;
};

// Says on stderr what went wrong since the last call.
void Report(Emulator& e) {
  const auto& unexpected = e.printer->Unexpected();
  for (; e.unexpectedShown < unexpected.size(); ++e.unexpectedShown) {
    std::fprintf(stderr, "tkmon emulator: unexpected: %s\n", unexpected[e.unexpectedShown].c_str());
  }
  if (e.printer->SinkErrors() != e.sinkErrorsShown) {
    e.sinkErrorsShown = e.printer->SinkErrors();
    std::fprintf(stderr, "tkmon emulator: %s (%zu failed writes)\n",
                 e.printer->LastSinkError().c_str(), e.sinkErrorsShown);
  }
}

// Whether `error` is yet to be said. A refused load takes the module's
// memory with it but not the process's environment, so that a second load
// by the same process (the tool finding out which file is missing) does not
// say it again.
bool FirstTelling(const std::string& error) {
#if defined(_WIN32)
  constexpr const char* kTold = "TKEMU_SCENARIO_ERROR_TOLD";
  char told[2048];
  const DWORD n = GetEnvironmentVariableA(kTold, told, sizeof told);
  if (n < sizeof told && error == std::string(told, n)) return false;
  SetEnvironmentVariableA(kTold, error.c_str());
#else
  (void)error;
#endif
  return true;
}

// The printer of a scenario that was read; without one, the error, also
// said on stderr.
Emulator Make(bool read, sim::Scenario scenario, std::string error) {
  Emulator e;
  if (!read) {
    e.error = std::move(error);
    if (FirstTelling(e.error))
      std::fprintf(stderr, "tkmon emulator: scenario %s\n", e.error.c_str());
    return e;
  }
  e.printer = std::make_unique<sim::EmulatedPrinter>(
      std::move(scenario), NowMs,
      [](std::uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); });
  return e;
}

Emulator FromText(const std::string& text) {
  sim::Scenario scenario;
  std::string error;
  const bool read = sim::ParseScenario(text, &scenario, &error, "text");
  return Make(read, std::move(scenario), std::move(error));
}

// Made when the module loads, from TKEMU_SCENARIO's file.
Emulator& Instance() {
  static Emulator emulator = [] {
    const char* path = std::getenv("TKEMU_SCENARIO");
    if (path == nullptr || *path == '\0') return FromText("");
    sim::Scenario scenario;
    std::string error;
    const bool read = sim::LoadScenarioFile(path, &scenario, &error);
    return Make(read, std::move(scenario), std::move(error));
  }();
  return emulator;
}

// Whether the module may load: its printer could be made.
bool Attach() {
  try {
    return Instance().printer != nullptr;
  } catch (...) {
    return false;
  }
}

}  // namespace

EMU_EXPORT std::int32_t TKMON_CALL MonitorIoControl(const TkMonChar* port, std::uint32_t code,
                                                    const void* in, std::uint32_t inLength,
                                                    void* out, std::uint32_t outCapacity,
                                                    std::uint32_t* outCount) {
  try {
    Emulator& e = Instance();
    if (!e.printer) return 0;
    const std::int32_t result = e.printer->IoControl(reinterpret_cast<const char16_t*>(port), code,
                                                     in, inLength, out, outCapacity, outCount);
    Report(e);
    return result;
  } catch (...) {
    return 0;
  }
}
// An overload of another shape would leave the name ambiguous here.
static_assert(std::is_same_v<decltype(&MonitorIoControl), MonitorIoControlFn>);

#if defined(_WIN32)
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  // Under the loader lock: the scenario is a small local file, read and
  // parsed with nothing loaded, waited for or started.
  return reason != DLL_PROCESS_ATTACH || Attach() ? TRUE : FALSE;
}
#else
EMU_EXPORT std::int32_t TKMON_CALL MonitorAttach() {
  return Attach() ? 1 : 0;
}
static_assert(std::is_same_v<decltype(&MonitorAttach), MonitorAttachFn>);
#endif

EMU_EXPORT std::int32_t TkEmu_LoadScenario(const char* text) {
  try {
    Instance() = FromText(text != nullptr ? text : "");
    return Instance().printer ? 0 : -1;
  } catch (...) {
    return -1;
  }
}

EMU_EXPORT std::int32_t TkEmu_StateText(char* buffer, std::int32_t capacity) {
  try {
    auto& printer = Instance().printer;
    if (!printer) return -1;
    const std::string text = sim::StateText(printer->State());
    if (buffer != nullptr && capacity > 0) {
      const std::size_t n = std::min(text.size(), static_cast<std::size_t>(capacity - 1));
      std::memcpy(buffer, text.data(), n);
      buffer[n] = '\0';
    }
    return static_cast<std::int32_t>(text.size());
  } catch (...) {
    return -1;
  }
}
