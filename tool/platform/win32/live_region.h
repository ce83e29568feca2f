// The message line as a live region: assistive technology is told each new
// message, politely (after what it is saying). What is announced is decided
// here, apart from the system calls, which sit behind LiveRegionSink.
#pragma once

#include <string>
#include <string_view>

namespace updtool::win32 {

// The system's side of a live region.
class LiveRegionSink {
 public:
  virtual ~LiveRegionSink() = default;
  // Marks the region polite. False where the system offers no such setting
  // (announcements are still sent: a reader may follow them anyway).
  virtual bool MarkPolite() = 0;
  // Tells assistive technology that the region's content changed.
  virtual void Changed() = 0;
};

class MessageAnnouncer {
 public:
  explicit MessageAnnouncer(LiveRegionSink& sink) : sink_(sink) {}
  // The message line now shows `text`. A message is announced once when it
  // appears: the same text set again, or an emptied line, is not news.
  void Shown(std::u16string_view text);
  // Whether the region was marked polite (tried once, before the first
  // announcement).
  bool Polite() const { return polite_; }

 private:
  LiveRegionSink& sink_;
  std::u16string shown_;
  bool marked_ = false;
  bool polite_ = false;
};

}  // namespace updtool::win32
