/*
 * Opens an installed printer through the spooler and reads its level-5 information. It converts
 * the port name from the host code page and cuts it at the first NUL. It then checks the
 * attributes and the name, reporting the first problem met. The handle is closed on every path
 * once it has been opened; LookUpRegistrablePort adds the library's length limit, and GetRnPort
 * keeps only the port.
 */
#include "shell/port_lookup.h"

namespace updtool {

PortLookup LookUpPort(Spooler& spooler, const Text& printerName) {
  PortLookup answer;
  PrinterHandle handle{};
  if (!spooler.OpenPrinter(spooler.ToHostCodePage(printerName), &handle)) {
    answer.problem = PortProblem::kCannotOpen;
    return answer;
  }

  const std::uint32_t needed = spooler.Info5Size(handle);
  PrinterInfo5 info;
  // A size of 0 skips GetInfo5 and is reported as kNoInformation, like a failed call.
  if (needed > 0 && spooler.GetInfo5(handle, needed, &info)) {
    Text port = spooler.FromHostCodePage(info.portName);
    port = port.substr(0, port.find(u'\0'));
    answer.portAsReported = port;
    // The order decides which problem is reported when several apply: offline first, then no bidi,
    // then length, then an empty name.
    if ((info.attributes & kPrinterAttributeWorkOffline) != 0) {
      answer.problem = PortProblem::kOffline;
    } else if ((info.attributes & kPrinterAttributeEnableBidi) == 0) {
      answer.problem = PortProblem::kNoBidi;
    } else if (info.portName.size() >= kPortAreaSize) {
      answer.problem = PortProblem::kPortNameTooLong;
    } else if (port.empty()) {
      answer.problem = PortProblem::kNoPort;
    } else {
      answer.port = port;
    }
  } else {
    answer.problem = PortProblem::kNoInformation;
  }
  spooler.ClosePrinter(handle);
  return answer;
}

PortLookup LookUpRegistrablePort(Spooler& spooler, const Text& printerName) {
  PortLookup lookup = LookUpPort(spooler, printerName);
  // Only a usable port is tested, and clearing it keeps `port` empty unless usable.
  if (lookup.problem == PortProblem::kNone && !FitsPortTable(lookup.port)) {
    lookup.problem = PortProblem::kPortNameTooLong;
    lookup.port.clear();
  }
  return lookup;
}

Text GetRnPort(Spooler& spooler, const Text& printerName) {
  return LookUpPort(spooler, printerName).port;
}

}  // namespace updtool
