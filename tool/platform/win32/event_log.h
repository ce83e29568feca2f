// The event log on Windows: the Application log, source "HrUpdater".
#pragma once

#include "state/event_log.h"

namespace updtool::win32 {

inline constexpr wchar_t kEventSource[] = L"HrUpdater";

// The source is opened for each event and closed after it: a run writes a
// few, and nothing stays open while the program waits.
class Win32EventLog final : public EventLog {
 public:
  bool Report(const Event& event, std::string* why) override;
};

}  // namespace updtool::win32
