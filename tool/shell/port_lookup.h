// GetRnPort: the port of an installed printer, asked of the spooler, or the
// empty text when the printer is not usable.
#pragma once

#include <cstddef>

#include "state/spooler.h"

namespace updtool {

// The port area the name is copied into; a name that does not fit it with
// its terminator makes the printer not usable.
inline constexpr std::size_t kPortAreaSize = 64;

// Usable: bidirectional support on, working offline off, and a port name
// that fits the port area. A printer that cannot be opened or reports no
// information is not usable.
Text GetRnPort(Spooler& spooler, const Text& printerName);

}  // namespace updtool
