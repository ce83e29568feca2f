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

  std::uint64_t now = 0;
  sim::Scenario scenario;
  scenario.restartMs = 5;
  scenario.strict = false;  // answers what it can, so the input reaches every reply
  sim::EmulatedPrinter printer(scenario, [&now] { return now; });
  std::uint8_t reply[4096];
  for (std::size_t at = 0; at < length; at += piece) {
    const std::size_t n = length - at < piece ? length - at : piece;
    std::uint32_t count = 0xFFFFFFFF;
    const std::uint32_t code = (stream[at] & 1) != 0 ? 0x22003C : 0x220038;
    printer.IoControl(u"USB001", code, stream + at, static_cast<std::uint32_t>(n), reply,
                      sizeof reply, &count);
    if (count > sizeof reply) __builtin_trap();
    now += 3;
  }
  return 0;
}
