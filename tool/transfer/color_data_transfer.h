// Module1's colour-data transfer: write one colour/control data table,
// versioned with its file name, and check its version and checksum read
// back against what the window shows. The outcome shows only on the window.
#pragma once

#include <cstdint>

#include "state/context.h"

namespace updtool {

// The tables are cleared before the first one; the printer takes this long.
inline constexpr std::uint32_t kColorClearMs = 5'000;
// Characters of a checksum.
inline constexpr std::int32_t kChecksumWidth = 4;

void TransferColorData(ToolContext& ctx, const Text& fileName);

}  // namespace updtool
