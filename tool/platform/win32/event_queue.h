// Clicks and close commands, handed from the window thread, which receives
// them, to the logic's thread, which acts on them when it is idle or at its
// refresh points.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

#include "window/layout.h"

namespace updtool::win32 {

enum class EventKind : std::uint8_t {
  kClick,        // a Form1 button
  kClose,        // Form1's close command
  kDialogOk,     // frmPortSetting's OK (or Enter)
  kDialogClose,  // frmPortSetting's close box, Cancel or Esc
};

struct Event {
  EventKind kind;
  Element element = Element::Form1;
};

class EventQueue {
 public:
  void Push(Event e) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      events_.push_back(e);
    }
    ready_.notify_one();
  }
  // The next event, waiting for one.
  Event Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    ready_.wait(lock, [&] { return !events_.empty(); });
    return PopLocked();
  }
  // The next event, if one is there.
  std::optional<Event> TryPop() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (events_.empty()) return std::nullopt;
    return PopLocked();
  }

 private:
  Event PopLocked() {
    const Event e = events_.front();
    events_.pop_front();
    return e;
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Event> events_;
};

}  // namespace updtool::win32
