// An update interrupted at every exchange of a healthy run, once by ending
// the tool's process there and once by cutting the printer's power there,
// then finished by running the tool again on the same printer, as a
// technician would: START when it is offered, END when the tool waits on a
// printer that does not come back. Every case must end with the new
// firmware and both tables in the printer, and a window that says so.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

#include "monitor_wrapper.h"
#include "sim/emulated_printer.h"
#include "tool_rig.h"
#include "transfer/firmware_transfer.h"

namespace updtool {
namespace {

using testing::FakeWindow;
using M = MessageKind;

// Unwinds the logic as the end of its process would.
struct ToolKilled {};

// The printer's side of the cable, kept from one run of the tool to the
// next, with the clock that both share.
struct Bench {
  explicit Bench(sim::Scenario scenario)
      : printer(std::move(scenario), [this] { return clock.now; }) {}
  ~Bench() { testing::ExpectPrinterTookEverything(printer); }
  Bench(const Bench&) = delete;
  Bench& operator=(const Bench&) = delete;
  testing::VirtualClock clock;
  sim::EmulatedPrinter printer;
  std::int64_t calls = 0;  // MonitorIoControl calls over all runs
};

// The monitor as one run of the tool sees it; the process ends right after
// its call numbered `killAt` (counted over all runs) has reached the printer.
class Cable final : public testing::MonitorWrapper {
 public:
  Cable(Bench& bench, std::int64_t killAt)
      : MonitorWrapper(bench.printer), bench_(bench), killAt_(killAt) {}
  std::int32_t IoControl(const char16_t* port, std::uint32_t code, const void* in,
                         std::uint32_t inLength, void* out, std::uint32_t outCapacity,
                         std::uint32_t* outCount) override {
    const std::int32_t r =
        MonitorWrapper::IoControl(port, code, in, inLength, out, outCapacity, outCount);
    if (++bench_.calls == killAt_) throw ToolKilled{};
    return r;
  }

 private:
  Bench& bench_;
  std::int64_t killAt_;
};

struct RunResult {
  bool killed = false;
  MessageKind message = MessageKind::kNone;  // at the end
};

// One run of the tool, a new process: its own library state and window.
RunResult RunTool(Bench& bench, std::int64_t killAt = 0) {
  Cable cable(bench, killAt);
  DirectTkStat api(cable);
  FakeWindow window;
  testing::FakeSpooler spooler;
  spooler.printers = {testing::Usable("HR70", "USB001")};
  testing::TempFiles files;
  testing::WriteFiles(files, testing::SampleFiles{});
  ToolState state;
  ToolContext ctx{window, spooler, bench.clock, files, api, state};
  testing::TakeDigests(ctx.constants, files);
  Form1 form(ctx);
  window.Connect(&form);
  // The printer never came back: the technician gives up with END.
  window.AtRefresh(
      [&form](const FakeWindow&) {
        return form.Model().buttons.end && form.Model().message == M::kNoRestart;
      },
      ButtonElement(Button::kEnd));

  RunResult result;
  try {
    form.Load();
    if (!form.Ended() && form.Model().buttons.start) {
      window.Press(ButtonElement(Button::kStart));
    }
  } catch (const ToolKilled&) {
    result.killed = true;
  }
  result.message = form.Model().message;
  return result;
}

// What the printer holds is the whole update.
bool PrinterUpdated(const sim::PrinterState& s) {
  const auto table = [&](const char* name, const char* checksum) {
    const auto it = s.tables.find(name);
    return it != s.tables.end() && sim::TableChecksum(it->second) == checksum;
  };
  return s.bootLoader == 0 && s.firmwareVersion == "HR70  1.30" &&
         table("HR70_300_0130.MTD", "FC36") && table("HR70_600_0130.MTD", "8D66");
}

TEST(RecoveryMatrix, EveryExchangeInterruptedThenFinished) {
  // A printer that takes longer to restart than the tool's first wait, so
  // that some calls fall inside its flash rewrite.
  sim::Scenario base;
  base.restartMs = 20'000;
  Bench healthy(base);
  ASSERT_EQ(RunTool(healthy).message, M::kComplete);
  ASSERT_TRUE(PrinterUpdated(healthy.printer.State()));
  const std::int64_t exchanges = healthy.calls;
  ASSERT_GT(exchanges, 20);

  int cases = 0;
  int finished = 0;
  for (std::int64_t k = 1; k <= exchanges; ++k) {
    for (const bool powerCut : {false, true}) {
      SCOPED_TRACE((powerCut ? "power cut at call " : "tool ended at call ") + std::to_string(k));
      sim::Scenario scenario = base;
      if (powerCut) scenario.powerCutAt = k;
      Bench bench(scenario);
      const RunResult interrupted = RunTool(bench, powerCut ? 0 : k);
      EXPECT_EQ(interrupted.killed, !powerCut);

      RunResult last;
      for (int run = 0; run < 2; ++run) {
        bench.clock.now += base.restartMs;  // the technician waits for the printer
        last = RunTool(bench);
        if (PrinterUpdated(bench.printer.State()) &&
            (last.message == M::kComplete || last.message == M::kUpToDate)) {
          break;
        }
      }
      const bool ok = PrinterUpdated(bench.printer.State()) &&
                      (last.message == M::kComplete || last.message == M::kUpToDate);
      EXPECT_TRUE(ok) << "last run showed \"" << Narrow(MessageText(last.message)) << "\"";
      ++cases;
      if (ok) ++finished;
    }
  }
  std::printf("recovery matrix: %d of %d interrupted updates finished (%lld exchanges)\n", finished,
              cases, static_cast<long long>(exchanges));
  EXPECT_EQ(finished, cases);
}

}  // namespace
}  // namespace updtool
