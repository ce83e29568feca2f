// Module1's firmware transfer, in the steps the update's plan runs: switch
// the printer to its update mode, send the image that the update's
// pre-flight read, wait for the flash rewrite and the restart, and check
// the version read back. Each step says whether it is done; the plan's
// runner shows where the update stands and stops at the first that fails.
#pragma once

#include <cstdint>
#include <functional>

#include "state/context.h"
#include "state/step_result.h"
#include "transfer/data_file.h"

namespace updtool {

// Waits, in milliseconds.
inline constexpr std::uint32_t kUpdateModePollMs = 1'000;
inline constexpr std::uint32_t kAfterImageMs = 1'000;
inline constexpr std::uint32_t kFlashWriteMs = 13'000;
inline constexpr std::uint32_t kRestartPollMs = 2'000;
// How long the printer may take to enter its update mode (then the update
// stops), and to come back after the flash write (then the user is told,
// and polling goes on).
inline constexpr std::uint32_t kUpdateModeLimitMs = 60'000;
inline constexpr std::uint32_t kRestartLimitMs = 600'000;

// Asks for the update mode and polls until the printer reports it, within
// its bound.
StepResult EnterRewriteMode(ToolContext& ctx);
// Sends the image; done when the printer took it, a second later.
StepResult SendImage(ToolContext& ctx, const LoadedFile& image);
// Waits out the flash write (`flashWritten` runs when it is over), then
// polls until the printer is back. Never fails: a printer that does not
// come back is told of, with END enabled, and polled on.
StepResult WaitForRestart(ToolContext& ctx, const std::function<void()>& flashWritten);
// Reads the version back and shows it: done when it is the release's.
StepResult ConfirmVersion(ToolContext& ctx);

}  // namespace updtool
