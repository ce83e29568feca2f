// Library overheads: a status round trip, through the entry's lock and
// without it, against a hand-written baseline, and data writes whose cost
// must not grow with the image (no copy).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "exports/library.h"
#include "queries/status.h"
#include "writes/writes.h"

namespace {

constexpr char kStatusReply[] = "000000020\r";
constexpr std::size_t kStatusReplySize = sizeof kStatusReply - 1;

// Answers every read with the same status reply and does nothing else.
class ZeroWorkMonitor final : public tkstat::Monitor {
 public:
  std::int32_t IoControl(const char16_t*, std::uint32_t, const void*, std::uint32_t, void* out,
                         std::uint32_t outCapacity, std::uint32_t* outCount) override {
    if (out != nullptr && outCapacity >= kStatusReplySize) {
      std::memcpy(out, kStatusReply, kStatusReplySize);
      *outCount = kStatusReplySize;
    }
    return 1;
  }
};

// What the exported entry runs: the lock taken (never contended here), the
// frame, the exchange and the reading of the reply.
void BM_RnGetStatusRoundTrip(benchmark::State& state) {
  ZeroWorkMonitor monitor;
  tkstat::Library lib(&monitor);
  const std::int32_t port = lib.PortInitialize(u"USB001");
  for (auto _ : state) benchmark::DoNotOptimize(lib.GetStatus(port));
}
BENCHMARK(BM_RnGetStatusRoundTrip);

// The same without the lock: what the lock costs.
void BM_GetStatusWithoutLock(benchmark::State& state) {
  ZeroWorkMonitor monitor;
  tkstat::Transport t(&monitor);
  const std::int32_t port = t.PortInitialize(u"USB001");
  for (auto _ : state) benchmark::DoNotOptimize(tkstat::GetStatus(t, port));
}
BENCHMARK(BM_GetStatusWithoutLock);

// What a minimal caller would do by hand: copy the reply, read the number.
void BM_BaselineMemcpyStrtol(benchmark::State& state) {
  char reply[4097];
  char payload[4096];
  for (auto _ : state) {
    std::memcpy(reply, kStatusReply, kStatusReplySize);
    benchmark::ClobberMemory();
    const long length = std::strtol(std::string_view(reply, 8).data(), nullptr, 10) % 4096;
    std::memcpy(payload, reply + 8, static_cast<std::size_t>(length));
    payload[length] = '\0';
    benchmark::DoNotOptimize(std::strtol(payload, nullptr, 10));
  }
}
BENCHMARK(BM_BaselineMemcpyStrtol);

class NullMonitor final : public tkstat::Monitor {
 public:
  std::int32_t IoControl(const char16_t*, std::uint32_t, const void* in, std::uint32_t, void*,
                         std::uint32_t, std::uint32_t*) override {
    benchmark::DoNotOptimize(in);
    return 1;
  }
};

void BM_SetFirmwDataWrite(benchmark::State& state) {
  NullMonitor monitor;
  tkstat::Transport t(&monitor);
  const std::int32_t port = t.PortInitialize(u"USB001");
  std::vector<std::uint8_t> image(static_cast<std::size_t>(state.range(0)), 0x53);
  for (auto _ : state) {
    benchmark::DoNotOptimize(tkstat::SetDataWrite(t, port, tkstat::frame::Cmd::kFlashProgram,
                                                  image.data(),
                                                  static_cast<std::int32_t>(image.size())));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_SetFirmwDataWrite)->Arg(1024)->Arg(5'000'000);

}  // namespace

BENCHMARK_MAIN();
