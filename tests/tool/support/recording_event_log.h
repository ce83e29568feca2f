// The event log of the tests: every event as reported, in order; it can be
// told to fail.
#pragma once

#include <string>
#include <vector>

#include "state/event_log.h"

namespace updtool::testing {

class RecordingEventLog final : public EventLog {
 public:
  bool Report(const Event& event, std::string* why) override {
    attempts.push_back(event);
    if (failing) {
      *why = "the source cannot be opened";
      return false;
    }
    events.push_back(event);
    return true;
  }
  std::vector<EventId> Ids() const {
    std::vector<EventId> ids;
    for (const Event& e : events) ids.push_back(e.id);
    return ids;
  }

  std::vector<Event> events;    // written
  std::vector<Event> attempts;  // reported, written or not
  bool failing = false;
};

}  // namespace updtool::testing
