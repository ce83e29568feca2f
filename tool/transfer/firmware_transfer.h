// Module1's firmware transfer: switch the printer to its update mode, send
// the image that the update's pre-flight read, wait for the flash rewrite
// and check the version read back. It stops at the first step that fails
// (no update mode within its bound, the image not accepted, another version
// read back), says which on the message line and returns false. A step gets
// its check mark only when the printer confirmed it.
#pragma once

#include <cstdint>

#include "state/context.h"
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

// Starts with step 2 (step 1, reading the files, is the pre-flight's).
// True when the printer reports the expected version after the flash.
bool TransferFirmware(ToolContext& ctx, const LoadedFile& image);

}  // namespace updtool
