/*
 * Builds the strings of an event-log entry from what a run knows, and picks the event each outcome
 * yields. MakeEvent first sets every field to "-", fills it from EventFacts, then lets an
 * UpdateRecord, when one is given, override printer, port and firmware-before and add the serial
 * number, tables, failed step and duration.
 */
#include "shell/events.h"

#include <string>

namespace updtool {
namespace {

// Event Viewer shows an empty string as nothing at all, which reads like a
// missing field; Windows' own events say "-".
// (Made of one character, not from a literal: i686 GCC 12 warns wrongly of
// an overlapping copy there.)
Text Dash() {
  return Text(1, u'-');
}
Text OrDash(const Text& text) {
  return text.empty() ? Dash() : text;
}

// An unread table is a single dash; a read one is "version checksum", each part dashed when empty.
Text Table(const TableReadBack& t) {
  if (!t.read) return Dash();
  return OrDash(t.version) + u" " + OrDash(t.checksum);
}

// Whole seconds and one truncated tenth: 12345 ms gives "12" + "." + "3" = "12.3"; 999 ms gives
// "0.9".
Text Seconds(std::uint64_t ms) {
  return FromUtf8(std::to_string(ms / 1000) + "." + std::to_string(ms % 1000 / 100));
}

}  // namespace

Event MakeEvent(EventId id, const EventFacts& facts) {
  Event e;
  e.id = id;
  e.type = TypeOf(id);
  // Fields that neither the facts nor the record set still read "-".
  e.strings.fill(Dash());
  e[EventField::kProgram] = OrDash(FromUtf8(facts.program));
  e[EventField::kPrinter] = OrDash(facts.printer);
  e[EventField::kPort] = OrDash(facts.port);
  e[EventField::kFirmwareBefore] = OrDash(facts.firmwareBefore);
  e[EventField::kMessage] = OrDash(facts.message);
  // The record's values win over the facts' for the fields both carry.
  if (const UpdateRecord* r = facts.record) {
    e[EventField::kPrinter] = OrDash(r->device);
    e[EventField::kPort] = OrDash(r->port);
    e[EventField::kSerialNumber] = OrDash(r->serialNumber);
    e[EventField::kFirmwareBefore] = OrDash(r->firmwareBefore);
    e[EventField::kFirmwareAfter] = OrDash(r->firmwareAfter);
    e[EventField::kTable1] = Table(r->tables[0]);
    e[EventField::kTable2] = Table(r->tables[1]);
    // Shown as "name: detail", or the name alone when the detail is empty.
    if (const UpdateStep* failed = r->FailedStep()) {
      Text step = FromUtf8(failed->name);
      if (!failed->detail.empty()) step += u": " + failed->detail;
      e[EventField::kFailedStep] = step;
    }
    // The record's duration is set once the update has finished.
    if (r->result != UpdateResult::kRunning) e[EventField::kDuration] = Seconds(r->durationMs);
  }
  return e;
}

std::optional<EventId> EventOf(Outcome outcome, const UpdateRecord* record) {
  switch (outcome) {
    case Outcome::kPending:
      return std::nullopt;
    case Outcome::kCurrent:
      return EventId::kAlreadyCurrent;
    case Outcome::kDone:
      return EventId::kUpdateDone;
    case Outcome::kDataFileError:
      return EventId::kDataFileRefused;
    case Outcome::kStopped: {
      const UpdateStep* failed = record != nullptr ? record->FailedStep() : nullptr;
      // A stop at the print-position step gets its own event; a null record or any other step
      // gives kStopped.
      if (failed != nullptr && failed->name == kStepPrintPosition) {
        return EventId::kPrintPositionNotCarried;
      }
      return EventId::kStopped;
    }
    case Outcome::kEnded:
      return EventId::kEndedMidway;
    case Outcome::kPrinterError:
    case Outcome::kPortRefused:
      return EventId::kPrinterError;
    case Outcome::kNoPrinter:
      return EventId::kNoPrinter;
    case Outcome::kOtherModel:
      return EventId::kOtherModel;
    case Outcome::kNewer:
      return EventId::kNewerKept;
    case Outcome::kLibraryError:
      return EventId::kLibraryError;
  }
  // Reached only by a value outside the listed cases.
  return std::nullopt;
}

}  // namespace updtool
