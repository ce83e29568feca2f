// How an update tells of a failure. At its first failed step it stops: the
// message line names the step in red, END is enabled, START stays disabled
// and nothing more is sent; the step that failed keeps its bold label and
// gets no check mark.
#pragma once

#include "state/context.h"

namespace updtool {

inline constexpr char16_t kDataFileErrorMessage[] = u"** Data file error **     Push END button.";
inline constexpr char16_t kRewriteModeErrorMessage[] =
    u"** Rewrite mode error **     Push END button.";
inline constexpr char16_t kTransmitErrorMessage[] =
    u"** Firmware transmit error **     Push END button.";
inline constexpr char16_t kVersionErrorMessage[] =
    u"** Firmware version error **     Push END button.";
inline constexpr char16_t kColorDataErrorMessage[] = u"** MTD data error **     Push END button.";

// The update stops: `message` in red on the message line, END enabled, the
// window refreshed.
void ShowFailure(ToolContext& ctx, const char16_t* message);

// The update waits on a printer in trouble: the same, but the update goes
// on (END is the technician's way out).
void ShowTrouble(ToolContext& ctx, const char16_t* message);

}  // namespace updtool
