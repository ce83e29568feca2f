// The inspection: what start-up reads of a printer before it offers
// anything, and what it finds. UpdTool's start-up and tkstat's check both
// take the finding from here and decide nothing again.
#pragma once

#include <cstdint>

#include "state/printer_session.h"
#include "state/tool_state.h"

namespace updtool {

enum class Finding : std::uint8_t {
  kCurrent,       // the release's firmware and colour data
  kColorDataDue,  // the release's firmware, but not its colour data
  kUpdateDue,     // another firmware of this model, older, or none (a boot loader)
  kNewer,         // newer firmware of this model
  kOtherModel,    // a model this release is not for
  kPrinterError,  // a status the tool does not work with
};

// The colour data a printer reports, read only where its firmware is the
// release's: both are those of the last table the update writes when the
// colour data is current.
struct ColorDataReadBack {
  Reading<PrinterReply> version = NoValue::kNoAnswer;
  Reading<PrinterReply> checksum = NoValue::kNoAnswer;
  bool Current(const ToolConstants& k) const;
};

struct Inspection {
  Finding finding = Finding::kPrinterError;
  PrinterStatus status;
  // Read once the status is accepted.
  Reading<PrinterReply> firmware = NoValue::kNoAnswer;
  ColorDataReadBack colorData;

  // The firmware version as the printer sent it (empty when it sent none).
  Text FirmwareReceived() const { return firmware ? firmware->received : Text(); }
  // The same in the host's code page, spaces around it trimmed.
  Text FirmwareText() const { return firmware ? firmware->text : Text(); }
};

// Reads the status, then the firmware version and, where that is the
// release's, the colour data; judges them against the release.
Inspection InspectPrinter(PrinterSession& printer, const ToolConstants& release);
// The same after a status the caller has read already.
Inspection InspectPrinter(PrinterSession& printer, PrinterStatus status,
                          const ToolConstants& release);

}  // namespace updtool
