// MtStat's gate: whether the printer's print-position adjustment is carried
// over after the update, from its serial number and the firmware version it
// reported before the update.
#pragma once

#include "state/tkstat_api.h"
#include "state/tool_state.h"

namespace updtool {

// Reads the serial number (one RnGetSerialNo call) and decides. True = -1.
Truth CheckPposModel(TkStatApi& api, std::int32_t port, const Text& versionText);

}  // namespace updtool
