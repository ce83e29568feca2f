// Every query and write of the library, fed with arbitrary monitor replies
// and results. Buffers are exactly as large as the library's contract asks,
// so that any write past them is caught by AddressSanitizer.
#include <cstdint>
#include <vector>

#include "frame/frame.h"
#include "fuzz_monitor.h"
#include "queries/info.h"
#include "queries/status.h"
#include "writes/writes.h"

namespace {

using tkstat::frame::Cmd;

// Traps instead of asserting, so a broken bound stops the run at once and libFuzzer keeps the
// input as a crash.
void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// The commands queried as one number each; a selector byte taken modulo the array size picks one,
// so any entry is one input byte away.
constexpr Cmd kNumbers[] = {Cmd::kPqty,       Cmd::kResolutionH, Cmd::kResolutionV,
                            Cmd::kFreeBuffer, Cmd::kMediaQty,    Cmd::kCounterLife,
                            Cmd::kCounterA,   Cmd::kCounterB,    Cmd::kCounterMatte,
                            Cmd::kCounterM,   Cmd::kCounterP};
struct TextOp {
  Cmd cmd;
  tkstat::TextRule rule;
};
// Each text command with the TextRule that case 3 passes along with it to TextQuery.
constexpr TextOp kTexts[] = {{Cmd::kFirmwareVersion, tkstat::TextRule::kLessOne},
                             {Cmd::kSensor, tkstat::TextRule::kLessOne},
                             {Cmd::kMedia, tkstat::TextRule::kFromThird},
                             {Cmd::kMediaLot, tkstat::TextRule::kFixedTwenty},
                             {Cmd::kSerialNumber, tkstat::TextRule::kLessOne},
                             {Cmd::kColorChecksum, tkstat::TextRule::kLessOne},
                             {Cmd::kColorVersionRead, tkstat::TextRule::kWhole}};

}  // namespace

// The step choices and the FuzzMonitor's replies read from the same Input in turn, so one input
// interleaves both in the order the calls consume them.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::Input in(data, size);
  fuzzing::FuzzMonitor monitor(in);
  tkstat::Transport t(&monitor);
  const std::int32_t port = t.PortInitialize(u"USB001");
  // At most 64 steps, each picked by one byte modulo 12; the loop also stops as soon as the input
  // is used up.
  for (int steps = 0; !in.Empty() && steps < 64; ++steps) {
    switch (in.Byte() % 12) {
      case 0:
        tkstat::GetStatus(t, port);
        break;
      case 1:
        tkstat::NumberQuery(t, port, kNumbers[in.Byte() % std::size(kNumbers)]);
        break;
      case 2:
        tkstat::GetMediaCounterR(t, port);
        tkstat::GetMediaIdSetInfo(t, port);
        tkstat::GetMediaColorOffset(t, port);
        break;
      case 3: {
        std::vector<char> text(4089);  // the size the contract asks for
        const TextOp op = kTexts[in.Byte() % std::size(kTexts)];
        const std::int32_t n = tkstat::TextQuery(t, port, op.cmd, op.rule, text.data());
        // The result lies in -1..4088, one less than the 4089 bytes the buffer holds.
        Check(n >= -1 && n <= 4088);
        break;
      }
      case 4: {
        // Capacities from 0 to 4999 fall on both sides of 4088, so the check covers a reply cut at
        // a small capacity (10 allows at most 10) and one cut at 4088.
        const std::int32_t capacity = static_cast<std::int32_t>(in.Number(2) % 5000);
        std::vector<char> buffer(static_cast<std::size_t>(capacity));
        const std::int32_t n = t.GetCommandEX(port, "req", 3, buffer.data(), capacity);
        Check(n == -1 || (n >= 0 && n <= capacity && n <= 4088));
        break;
      }
      case 5: {
        const std::int32_t capacity = static_cast<std::int32_t>(in.Number(2) % 5000);
        // One byte beyond the capacity passed; count starts at -1, so the check also shows that
        // the call stored a count.
        std::vector<char> buffer(static_cast<std::size_t>(capacity) + 1);
        std::int32_t count = -1;
        t.RnGetCommand(port, "req", 3, buffer.data(), capacity, &count);
        Check(count >= 0 && count <= capacity);
        break;
      }
      case 6:
        tkstat::SetClearCounter(t, port, static_cast<char>(in.Byte()));
        break;
      case 7:
        tkstat::SetValue(t, port, Cmd::kCutter, static_cast<std::int32_t>(in.Number(4)), -1);
        break;
      case 8:
        tkstat::SendFrame(t, port, in.Byte() % 2 ? Cmd::kFlashRewrite : Cmd::kColorDataClear);
        break;
      case 9: {
        // Two input bytes give a zero-filled image of 0 to 65535 bytes; its content does not
        // matter, only the replies it meets.
        std::vector<std::uint8_t> image(in.Number(2));
        tkstat::SetDataWrite(t, port, Cmd::kFlashProgram, image.data(),
                             static_cast<std::int32_t>(image.size()));
        break;
      }
      case 10: {
        // A version of 0 to 255 bytes, its length taken from one input byte.
        std::vector<std::uint8_t> version(in.Byte());
        tkstat::SetColorDataVersion(t, port, version.data(),
                                    static_cast<std::int32_t>(version.size()));
        break;
      }
      default:
        // Reinitializes on one of two port names; later steps still pass the handle from the first
        // PortInitialize.
        t.PortInitialize(in.Byte() % 2 ? u"USB002" : u"USB001");
        break;
    }
  }
  return 0;
}
