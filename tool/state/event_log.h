// The event log: one event for each outcome of a run (and one as an update
// begins), in the Application log under the source "HrUpdater", where IT
// departments collect them (Event Viewer, Windows Event Forwarding).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "state/text.h"

namespace updtool {

// The severity Event Viewer shows. The message table gives each message the
// same severity as its type.
enum class EventType : std::uint8_t { kInformation, kWarning, kError };

// The event IDs as Event Viewer shows them and collectors filter by them;
// each has its message in platform/win32/hrupdater_events.mc. The thousands give the
// type (1 information, 2 warning, 3 error). Changing one breaks every
// collector's filter: add, never renumber.
enum class EventId : std::uint16_t {
  kUpdateStarted = 1000,
  kUpdateDone = 1001,
  kAlreadyCurrent = 1002,
  kOtherModel = 2001,
  kNewerKept = 2002,
  kDataFileRefused = 2003,
  kNoPrinter = 2004,
  kBusy = 2005,
  kStopped = 3001,
  kEndedMidway = 3002,
  kPrinterError = 3003,
  kLibraryError = 3004,
  kPrintPositionNotCarried = 3005,
};

// The insertion strings, in this order in every event (%1 to %11), so that
// a collector reads a field at the same place whatever the ID. One that
// the run did not get to is "-".
enum class EventField : std::uint8_t {
  kProgram,         // "UpdTool" or "tkstat"
  kPrinter,         // the printer's device name
  kPort,            // its port
  kSerialNumber,    //
  kFirmwareBefore,  // as read at start-up
  kFirmwareAfter,   // as read back after the update
  kTable1,          // the first colour table's version and checksum, as read back
  kTable2,          // the second's
  kFailedStep,      // the record's step name, and its detail after ": "
  kMessage,         // what the program told the user
  kDuration,        // seconds since the status query was accepted, "12.3"
};
inline constexpr std::size_t kEventFieldCount = 11;

constexpr EventType TypeOf(EventId id) {
  switch (static_cast<unsigned>(id) / 1000) {
    case 1:
      return EventType::kInformation;
    case 2:
      return EventType::kWarning;
    default:
      return EventType::kError;
  }
}

struct Event {
  EventId id = EventId::kUpdateStarted;
  EventType type = EventType::kInformation;
  std::array<Text, kEventFieldCount> strings{};

  Text& operator[](EventField f) { return strings[static_cast<std::size_t>(f)]; }
  const Text& operator[](EventField f) const { return strings[static_cast<std::size_t>(f)]; }
};

// Writes events to the platform's event log.
//
// Contract: an event is written whole or not at all, with the running
// process's user as its user. A failure returns false and says why in
// `why`; the caller never lets it change the run's outcome. Report may be
// called from the logic's thread at any time, any number of times.
class EventLog {
 public:
  virtual ~EventLog() = default;
  virtual bool Report(const Event& event, std::string* why) = 0;
};

// Forwards to another event log; a filter overrides what it changes.
class EventLogWrapper : public EventLog {
 public:
  explicit EventLogWrapper(EventLog& target) : target_(target) {}
  bool Report(const Event& event, std::string* why) override { return target_.Report(event, why); }

 protected:
  EventLog& target() { return target_; }

 private:
  EventLog& target_;
};

}  // namespace updtool
