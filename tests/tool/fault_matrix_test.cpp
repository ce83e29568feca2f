// The whole update with the printer failing: once for every exchange k of a
// healthy run with exchange k failing alone, and once with every exchange
// failing from k on (the printer vanishes). No run may hang past the tool's
// bounds, leave END unusable, or show success the printer did not confirm.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "sim/emulated_printer.h"
#include "tool_rig.h"
#include "transfer/firmware_transfer.h"

namespace updtool {
namespace {

using testing::EmulatedTool;
using testing::Install;
using testing::StateOf;
using M = MessageKind;

// Longer than any run can take with the tool's bounds: the update-mode
// limit, the fixed waits, and the restart limit after which END is pressed.
constexpr std::uint64_t kRunBoundMs = 60'000 + 1'000 + 13'000 + 10 * 60'000 + 5'000 + 60'000;

struct Outcome {
  std::size_t exchanges = 0;
  bool ended = false;
  std::uint64_t timeMs = 0;
};

// Start-up, START when offered, and END whenever the tool offers it while
// the printer keeps it from finishing (as a technician would after the
// restart limit). Message boxes are answered OK/Abort by default.
Outcome RunUpdate(EmulatedTool& t) {
  Install(t);
  t.rig.AtRefresh([](const UpdateModel& m) { return m.buttons.end && m.message == M::kNoRestart; },
                  Button::kEnd);
  t.rig.form.Load();
  if (!t.rig.form.Ended() && t.rig.Model().buttons.start) t.rig.PressStart();
  return {t.printer.Transcript().size(), t.rig.form.Ended(), t.rig.clock.now};
}

// The index of the first exchange that sent `request` and got a reply
// holding `reply` (any reply when empty), from `from` on; npos when none.
std::size_t Answered(const sim::EmulatedPrinter& p, const std::string& request,
                     const std::string& reply = {}, std::size_t from = 0) {
  const auto& log = p.Transcript();
  for (std::size_t i = from; i < log.size(); ++i) {
    const auto& e = log[i];
    if (e.result != 0 && e.sent.find(request) != std::string::npos &&
        e.reply.find(reply) != std::string::npos) {
      return i;
    }
  }
  return std::string::npos;
}

// The exchanges that sent `request`, whatever came of them.
std::size_t SentCount(const sim::EmulatedPrinter& p, const std::string& request) {
  const auto& log = p.Transcript();
  return static_cast<std::size_t>(std::count_if(log.begin(), log.end(), [&](const auto& e) {
    return e.sent.find(request) != std::string::npos;
  }));
}

constexpr std::size_t kNone = std::string::npos;

// What the tool claims against what the printer confirmed; the claims that
// do not hold, empty when the run is sound.
std::string CheckTruth(const EmulatedTool& t, const Outcome& o) {
  const UpdateModel& m = t.rig.Model();
  const sim::EmulatedPrinter& p = t.printer;
  std::string wrong;
  const auto require = [&](bool ok, const char* what) {
    if (!ok) wrong += std::string(what) + "; ";
  };
  require(o.timeMs <= kRunBoundMs, "ran past the tool's bounds");
  // Either END is there to press, or it was pressed (only an enabled END
  // reaches the logic), or start-up ended the program itself.
  require(m.buttons.end || o.ended, "END unusable at the end");

  // The printer's confirmations, in the order the update needs them.
  const std::size_t rewrite = Answered(p, "STATUS", "FU1");
  const std::size_t image = Answered(p, "S00D");  // the image's own piece went out
  const std::size_t version = image == kNone ? kNone : Answered(p, "FVER", "HR70  1.30", image);
  const bool firstSum = Answered(p, "CTRLD_CHKSUM", "FC36") != kNone;
  const bool secondSum = Answered(p, "CTRLD_CHKSUM", "8D66") != kNone;
  const bool first = firstSum && Answered(p, "TBL_RDVersion", "HR70_300_0130.MTD") != kNone;
  const bool second = secondSum && Answered(p, "TBL_RDVersion", "HR70_600_0130.MTD") != kNone;

  const auto done = [&](Step s) { return StateOf(m, s) == StepState::kDone; };
  require(!done(Step::kRewriteMode) || rewrite != kNone, "rewrite mode shown as entered");
  require(!done(Step::kTransmit) || image != kNone, "image shown as sent");
  require(!(m.firmware.done || done(Step::kFlashWrite) || m.firmware.printerTone == Tone::kGood) ||
              version != kNone,
          "version shown as confirmed");
  require(!m.tables[0].done || first, "first table shown as confirmed");
  require(m.tables[0].checksumTone != Tone::kGood || firstSum, "first checksum shown as confirmed");
  require(!m.tables[1].done || second, "second table shown as confirmed");
  require(m.tables[1].checksumTone != Tone::kGood || secondSum,
          "second checksum shown as confirmed");
  require(!done(Step::kColorData) || (first && second), "step 5 shown as done");
  require(m.message != M::kComplete ||
              (version != kNone && first && second && MessageTone(m.message) == Tone::kGood),
          "Compleat without everything confirmed");

  // Tables are cleared once at most, and only after the firmware is confirmed.
  const std::size_t clears = SentCount(p, "TBL_CL");
  require(clears <= 1, "the tables cleared twice");
  const std::size_t clear = Answered(p, "TBL_CL");
  require(clears == 0 || (version != kNone && (clear == kNone || clear > version)),
          "the tables cleared after a firmware failure");
  return wrong;
}

TEST(FaultMatrix, EveryExchangeFailingAloneOrFromThereOn) {
  EmulatedTool healthy;
  const Outcome good = RunUpdate(healthy);
  ASSERT_EQ(healthy.rig.Model().message, M::kComplete);
  ASSERT_TRUE(healthy.rig.Model().firmware.done);
  ASSERT_EQ(CheckTruth(healthy, good), "");
  ASSERT_GT(good.exchanges, 20u);

  int runs = 0;
  int passed = 0;
  for (std::size_t k = 1; k <= good.exchanges; ++k) {
    for (const bool vanish : {false, true}) {
      sim::Scenario scenario;
      (vanish ? scenario.failFrom : scenario.failExchange) = static_cast<std::int64_t>(k);
      EmulatedTool t(scenario);
      const std::string wrong = CheckTruth(t, RunUpdate(t));
      EXPECT_EQ(wrong, "") << (vanish ? "failing from exchange " : "failing exchange ") << k;
      ++runs;
      if (wrong.empty()) ++passed;
    }
  }
  std::printf("fault matrix: %d of %d runs passed (%zu exchanges in a healthy run)\n", passed, runs,
              good.exchanges);
  EXPECT_EQ(passed, runs);
}

}  // namespace
}  // namespace updtool
