// MtStat's gate: whether the printer's print-position adjustment is carried
// over after the update, from its serial number and the firmware version it
// reported before the update.
#pragma once

#include <string_view>

#include "state/printer_session.h"
#include "state/tool_state.h"

namespace updtool {

// Version-text prefixes whose adjustment is carried over: firmware of the
// print-position model under other names.
inline constexpr std::u16string_view kPposCarriedPrefixes[] = {u"TK_PP", u"TK_CS"};

// Reads the serial number (one query) and decides.
bool CheckPposModel(PrinterSession& printer, const Text& versionText);

}  // namespace updtool
