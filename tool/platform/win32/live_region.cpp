/*
 * Announces each new, non-empty message once, marking the region polite just before the first
 * announcement.
 */
#include "platform/win32/live_region.h"

namespace updtool::win32 {

void MessageAnnouncer::Shown(std::u16string_view text) {
  if (text == shown_) return;
  shown_ = text;
  if (text.empty()) return;
  if (!marked_) {
    marked_ = true;
    polite_ = sink_.MarkPolite();
  }
  sink_.Changed();
}

}  // namespace updtool::win32
