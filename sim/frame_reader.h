// Reassembles command frames from the bytes of consecutive send calls: a
// header may come in pieces and its payload in a later call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace sim {

struct Frame {
  std::string group;  // without padding
  std::string name;   // without padding
  bool blankLength = false;
  std::string payload;
};

class FrameReader {
 public:
  void Feed(std::span<const std::uint8_t> bytes);
  // The next complete frame, or nothing while one is still arriving. Bytes
  // that cannot start a frame are skipped up to the next introducer.
  std::optional<Frame> Next();
  // Bytes held for a frame that has not completed.
  std::size_t Pending() const { return buffer_.size() - start_; }
  std::size_t Skipped() const { return skipped_; }
  void Clear();

 private:
  void Compact();

  std::string buffer_;
  std::size_t start_ = 0;
  std::size_t skipped_ = 0;
};

}  // namespace sim
