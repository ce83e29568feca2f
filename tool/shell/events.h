// The events a run writes to the event log, made from what the run knows.
#pragma once

#include <optional>
#include <string_view>

#include "state/event_log.h"
#include "state/update_record.h"
#include "state/window.h"

namespace updtool {

// What an event says where the run has no record of an update (start-up's
// outcomes, the refusals); a record, where there is one, says the rest.
struct EventFacts {
  std::string_view program;
  Text printer;
  Text port;
  Text firmwareBefore;
  Text message;  // what the program told the user
  const UpdateRecord* record = nullptr;
};

Event MakeEvent(EventId id, const EventFacts& facts);

// The event of an outcome; none for kPending, where nothing was done.
std::optional<EventId> EventOf(Outcome outcome, const UpdateRecord* record);

}  // namespace updtool
