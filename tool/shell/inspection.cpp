/*
 * Builds an Inspection by taking the printer's status, then its firmware reply, and judging the
 * firmware against the release with JudgeFirmware. The colour data version and checksum are read
 * only when the firmware is exactly the release's. The two-argument overload reads the status
 * itself and then delegates to the three-argument one.
 */
#include "shell/inspection.h"

#include "shell/version_check.h"

namespace updtool {

bool ColorDataReadBack::Current(const ToolConstants& k) const {
  // A reading with no answer counts as not current, so a printer that answers neither colour query
  // is found kColorDataDue.
  return version && version->Is(k.colorFile600) && checksum && checksum->Is(k.checksum600);
}

Inspection InspectPrinter(PrinterSession& printer, const ToolConstants& release) {
  return InspectPrinter(printer, printer.Status(), release);
}

Inspection InspectPrinter(PrinterSession& printer, PrinterStatus status,
                          const ToolConstants& release) {
  Inspection in;
  in.status = status;
  // An unaccepted status returns before any read, so firmware and colour data keep kNoAnswer.
  if (!status.Accepted()) {
    in.finding = Finding::kPrinterError;
    return in;
  }
  in.firmware = printer.FirmwareVersion();
  switch (JudgeFirmware(in.FirmwareText(), release)) {
    case FirmwareFinding::kCurrent:
      // An update interrupted after its flash may have left the colour data
      // unwritten.
      in.colorData.version = printer.Read(TextQuery::kColorDataVersion);
      in.colorData.checksum = printer.Read(TextQuery::kColorDataChecksum);
      in.finding = in.colorData.Current(release) ? Finding::kCurrent : Finding::kColorDataDue;
      break;
    case FirmwareFinding::kOtherModel:
      in.finding = Finding::kOtherModel;
      break;
    case FirmwareFinding::kNewer:
      in.finding = Finding::kNewer;
      break;
    case FirmwareFinding::kDue:
      in.finding = Finding::kUpdateDue;
      break;
  }
  return in;
}

}  // namespace updtool
