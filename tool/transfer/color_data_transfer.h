// Module1's colour-data transfer: write one colour/control data table,
// versioned with its file name, and check its version and checksum read
// back. The caller says which table it writes; the first one clears the
// printer's tables before it. A table whose version or checksum does not
// read back as expected fails its step.
#pragma once

#include <cstdint>

#include "state/context.h"
#include "state/step_result.h"
#include "transfer/data_file.h"

namespace updtool {

// The tables are cleared before the first one; the printer takes this long.
inline constexpr std::uint32_t kColorClearMs = 5'000;

// Writes `data`, the table's file as the pre-flight read it, and shows the
// table's row as read back; done when the version and the checksum both
// read back as expected.
StepResult TransferColorData(ToolContext& ctx, ColorTable table, const LoadedFile& data);

}  // namespace updtool
