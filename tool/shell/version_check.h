// What start-up makes of the printer's firmware version before it offers
// the update: whether the printer is of a model this tool is built for, and
// whether its firmware is newer than the one the tool installs.
#pragma once

#include <cstdint>

#include "state/tool_state.h"

namespace updtool {

// The model word of a version text: its characters before the first blank,
// blanks around the text trimmed ("HR70" in "HR70  1.20").
Text ModelWord(const Text& version);

// The version names a model this tool is not built for. The tool's model
// word is compared without regard to case; a tool for the print-position
// model also takes the version prefixes its gate carries over. An empty
// version (a printer left in its boot loader reports none) names no model.
bool IsOtherModel(const Text& version, const ToolConstants& constants);

// The printer's version reads as "<model> <digits>.<digits>", and so does
// the tool's, and the printer's numbers are the greater (major first, then
// minor, each as a whole number: "1.4" is older than "1.30"). A version
// that does not read so is not compared.
bool IsNewerThan(const Text& printerVersion, const Text& toolVersion);

// What the printer's firmware version says of this release's update, as
// start-up and tkstat's check judge it: this release's firmware (compared
// exactly, blanks around both trimmed), another model, newer firmware, or
// the update is due.
enum class FirmwareFinding : std::uint8_t { kCurrent, kOtherModel, kNewer, kDue };
FirmwareFinding JudgeFirmware(const Text& printerVersion, const ToolConstants& constants);

}  // namespace updtool
