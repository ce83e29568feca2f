// What START checks before anything is sent to the printer: the image's
// S-records and the SHA-256 of the three data files, here the generated
// samples, read once into memory.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "state/sha256.h"
#include "transfer/update_files.h"

namespace {

std::vector<std::uint8_t> ReadSample(const char* name) {
  std::ifstream in(std::string(SAMPLES_DIR) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void BM_PreflightChecks(benchmark::State& state) {
  const std::vector<std::uint8_t> files[] = {
      ReadSample("HR70_0130.S"), ReadSample("HR70_300_0130.MTD"), ReadSample("HR70_600_0130.MTD")};
  std::int64_t bytes = 0;
  for (const auto& f : files) {
    if (f.empty()) {
      state.SkipWithError("a sample data file is missing: build the sample_files target");
      return;
    }
    bytes += static_cast<std::int64_t>(f.size());
  }
  for (auto _ : state) {
    const updtool::Text fault = updtool::ImageFault(u"HR70_0130.S", files[0]);
    if (!fault.empty()) {
      state.SkipWithError("the sample image is not sound");
      return;
    }
    for (const auto& f : files) benchmark::DoNotOptimize(updtool::Sha256Hex(f));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytes);
}
BENCHMARK(BM_PreflightChecks)->Unit(benchmark::kMillisecond);

}  // namespace
