// GetRnPort: the port of an installed printer, asked of the spooler, or the
// empty text when the printer is not usable.
#pragma once

#include <cstddef>
#include <cstdint>

#include "state/spooler.h"
#include "tkstat.h"

namespace updtool {

// The port area the name is copied into; a name that does not fit it with
// its terminator makes the printer not usable.
inline constexpr std::size_t kPortAreaSize = 64;

// Why a printer is not usable.
enum class PortProblem : std::uint8_t {
  kNone,
  kCannotOpen,      // the spooler would not open it
  kNoInformation,   // it reports no level-5 information
  kOffline,         // set to work offline
  kNoBidi,          // bidirectional support is off
  kNoPort,          // no port name
  kPortNameTooLong  // a port name that does not fit the port area
};

struct PortLookup {
  Text port;            // empty unless usable
  Text portAsReported;  // the port the spooler named, usable or not
  PortProblem problem = PortProblem::kNone;
};

// The port of a printer, with the reason when it is not usable.
PortLookup LookUpPort(Spooler& spooler, const Text& printerName);

// Whether the library's port table takes the name: its units without the
// terminator, the library's own limit.
constexpr bool FitsPortTable(const Text& port) {
  return port.size() < static_cast<std::size_t>(TKSTAT_PORT_NAME_UNITS);
}

// The port as tkstat judges it before it registers one: LookUpPort, and a
// name the library's port table takes (a longer one would fail every verb
// with a bare "Error!").
PortLookup LookUpRegistrablePort(Spooler& spooler, const Text& printerName);

// Usable: bidirectional support on, working offline off, and a port name
// that fits the port area. A printer that cannot be opened or reports no
// information is not usable.
Text GetRnPort(Spooler& spooler, const Text& printerName);

}  // namespace updtool
