// Reassembles command frames from the bytes of consecutive send calls: a
// header may come in pieces and its payload in a later call. A long payload
// (a firmware image) is not held whole: its first kKeptPayload bytes are
// kept, which is all the printer reads of it, and the rest is counted off
// as it streams in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>

namespace sim {

struct Frame {
  std::string group;  // without padding
  std::string name;   // without padding
  bool blankLength = false;
  std::size_t length = 0;  // the payload's length as the header declared it
  std::string payload;     // the payload, or its first kKeptPayload bytes
};

class FrameReader {
 public:
  static constexpr std::size_t kKeptPayload = 64 * 1024;

  void Feed(std::span<const std::uint8_t> bytes);
  // The next complete frame, or nothing while one is still arriving. Bytes
  // that cannot start a frame are skipped up to the next introducer.
  std::optional<Frame> Next();
  // Bytes held for a frame that has not completed.
  std::size_t Pending() const;
  std::size_t Skipped() const { return skipped_; }
  void Clear();

 private:
  void Compact();
  // Takes bytes of the long frame being received; returns how many it took.
  std::size_t FeedLong(std::span<const std::uint8_t> bytes);

  std::string buffer_;
  std::size_t start_ = 0;
  std::size_t skipped_ = 0;
  std::optional<Frame> long_;  // a long frame still arriving
  std::size_t longLeft_ = 0;   // its payload bytes yet to come
  std::deque<Frame> ready_;    // long frames completed, before what follows them
};

}  // namespace sim
