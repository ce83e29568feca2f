// Module1's firmware transfer: load the image, switch the printer to its
// update mode, send the image, wait for the flash rewrite and check the
// version read back. The outcome shows only on the window.
#pragma once

#include <cstdint>

#include "state/context.h"

namespace updtool {

// Waits, in milliseconds.
inline constexpr std::uint32_t kUpdateModePollMs = 1'000;
inline constexpr std::uint32_t kAfterImageMs = 1'000;
inline constexpr std::uint32_t kFlashWriteMs = 13'000;
inline constexpr std::uint32_t kRestartPollMs = 2'000;
// How long the printer may take to enter its update mode, and to come back
// after the flash write, before the user is told.
inline constexpr std::uint32_t kUpdateModeLimitMs = 60'000;
inline constexpr std::uint32_t kRestartLimitMs = 600'000;

inline constexpr char16_t kSystemErrorMessage[] = u"** SYSTEM ERROR ** Turn off the Printer. ";
inline constexpr char16_t kNoUpdateModeMessage[] =
    u"** The printer did not enter the rewrite mode. **  Push END button.";
inline constexpr char16_t kNoRestartMessage[] =
    u"** The printer did not restart. Do not turn it off. **  Push END button.";

void TransferFirmware(ToolContext& ctx, const Text& fileName);

}  // namespace updtool
