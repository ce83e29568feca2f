// Fuzzes the emulated printer's frame reader, and the printer behind it,
// with arbitrary byte streams cut into arbitrary send calls.
#include <cstddef>
#include <cstdint>
#include <string>

#include "sim/emulated_printer.h"
#include "sim/frame_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte chooses the piece length; the rest is the stream.
  if (size == 0) return 0;
  const std::size_t piece = data[0] == 0 ? 1 : data[0];
  const std::uint8_t* stream = data + 1;
  const std::size_t length = size - 1;

  sim::FrameReader reader;
  std::size_t framed = 0;
  for (std::size_t at = 0; at < length; at += piece) {
    const std::size_t n = length - at < piece ? length - at : piece;
    reader.Feed({stream + at, n});
    while (auto f = reader.Next()) framed += 32 + f->payload.size();
  }
  // Every byte is framed, skipped or still pending: none lost, none made up.
  if (framed + reader.Skipped() + reader.Pending() != length) __builtin_trap();

  // One printer serves every input and is reset to the printer it was
  // built as after each: building it anew and growing its transcript again
  // cost more than most inputs. It is reset at the end so that what a run
  // allocates is freed within the run; libFuzzer takes a run with more
  // allocations than frees for a possible leak and runs it again.
  static std::uint64_t now = 0;
  static sim::EmulatedPrinter printer = [] {
    sim::Scenario scenario;
    // Short delays, so that short inputs see the printer get ready for
    // the update and come back from its restart (a call takes 3 ms).
    scenario.rewriteDelayMs = 30;
    scenario.restartMs = 5;
    scenario.strict = false;  // answers what it can, so the input reaches every reply
    return sim::EmulatedPrinter(scenario, [] { return now; });
  }();
  now = 0;
  std::uint8_t reply[4096];
  std::size_t calls = 0;
  for (std::size_t at = 0; at < length; at += piece) {
    const std::size_t n = length - at < piece ? length - at : piece;
    std::uint32_t count = 0xFFFFFFFF;
    const std::uint32_t code = (stream[at] & 1) != 0 ? 0x22003C : 0x220038;
    printer.IoControl(u"USB001", code, stream + at, static_cast<std::uint32_t>(n), reply,
                      sizeof reply, &count);
    if (count > sizeof reply) __builtin_trap();
    // Each call is in the transcript, as sent and when.
    const auto& transcript = printer.Transcript();
    if (transcript.size() != ++calls) __builtin_trap();
    if (transcript.back().sentLength != n || transcript.back().timeMs != now) __builtin_trap();
    now += 3;
  }
  printer.Reset();
  return 0;
}
