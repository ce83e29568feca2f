// `tkstat history --json` over a long history: 100,000 records (about
// 79 MB), read from a file and written out as they are read. The goal is
// at most 2 s; the peak memory is measured on the program itself
// (/usr/bin/time -v build/native/bin/tkstat history --json).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "fake_spooler.h"
#include "native/direct_tkstat.h"
#include "recording_event_log.h"
#include "temp_files.h"
#include "virtual_clock.h"

namespace {

using namespace updtool;

constexpr int kRecords = 100'000;

// A history line as long as a real one, most of it the message.
std::string HistoryFile() {
  static const std::string path = [] {
    const std::string p =
        (std::filesystem::temp_directory_path() / "tk_history_bench.jsonl").string();
    const nlohmann::ordered_json record = {
        {"schema", 1},
        {"time", "2026-12-12T10:00:00Z"},
        {"program", "tkstat"},
        {"printer", {{"name", "HR70 Printer"}, {"port", "USB001"}}},
        {"serial_number", "HR7075000123"},
        {"firmware", {{"before", "HR70  1.20"}, {"after", nullptr}}},
        {"result", "stopped"},
        {"failed_step", "data_files"},
        {"message", std::string(540, 'x')}};
    const std::string line = record.dump() + "\n";
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    for (int i = 0; i < kRecords; ++i) out << line;
    return p;
  }();
  return path;
}

class FileStore final : public HistoryStore {
 public:
  std::string UtcNow() override { return {}; }
  void Append(const UpdateRecord&) override {}
  HistoryRead Read(const std::function<void(std::string_view)>& piece, std::string*) override {
    std::FILE* f = std::fopen(HistoryFile().c_str(), "rb");
    if (f == nullptr) return HistoryRead::kNoHistory;
    std::vector<char> buffer(1 << 16);
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0;) {
      piece({buffer.data(), n});
    }
    std::fclose(f);
    return HistoryRead::kRead;
  }
  std::string Location() override { return HistoryFile(); }
};

class CountingConsole final : public Console {
 public:
  void Out(std::string_view text) override { bytes += text.size(); }
  void Err(std::string_view) override {}
  bool ErrIsConsole() override { return false; }
  std::optional<bool> Confirm(std::string_view) override { return std::nullopt; }
  bool TakeInterrupt() override { return false; }
  std::size_t bytes = 0;
};

// The verb touches neither printer nor files: the tests' spooler without
// printers, their clock and an empty folder only complete the set.
class NoMonitor final : public tkstat::Monitor {
 public:
  std::int32_t IoControl(const char16_t*, std::uint32_t, const void*, std::uint32_t, void*,
                         std::uint32_t, std::uint32_t*) override {
    return 0;
  }
};
class FreeGuard final : public UpdateGuard {
 public:
  bool Acquire() override { return true; }
};

void BM_HistoryJson100k(benchmark::State& state) {
  HistoryFile();
  testing::FakeSpooler spooler;
  testing::VirtualClock clock;
  testing::TempFiles files;
  NoMonitor monitor;
  DirectTkStat api(monitor);
  FileStore store;
  CountingConsole console;
  FreeGuard guard;
  ConsoleWindow window(console);
  testing::RecordingEventLog events;
  Platform platform{spooler, files, clock, api, guard, store, window, events, &console};
  for (auto _ : state) {
    console.bytes = 0;
    if (cli::Run({u"history", u"--json"}, platform, window) != cli::kExitOk) {
      state.SkipWithError("history failed");
      break;
    }
  }
  state.counters["json_MB"] = static_cast<double>(console.bytes) / 1e6;
  state.counters["history_MB"] =
      static_cast<double>(std::filesystem::file_size(HistoryFile())) / 1e6;
}
BENCHMARK(BM_HistoryJson100k)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
