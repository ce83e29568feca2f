#include "sim/frame_reader.h"

#include "frame/frame.h"

namespace sim {

void FrameReader::Feed(std::span<const std::uint8_t> bytes) {
  Compact();
  buffer_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void FrameReader::Clear() {
  buffer_.clear();
  start_ = 0;
}

void FrameReader::Compact() {
  if (start_ == 0) return;
  buffer_.erase(0, start_);
  start_ = 0;
}

std::optional<Frame> FrameReader::Next() {
  using tkstat::frame::kHeaderSize;
  while (Pending() >= 2) {
    const auto* at = reinterpret_cast<const std::uint8_t*>(buffer_.data()) + start_;
    if (at[0] != tkstat::frame::kIntroducer || at[1] != tkstat::frame::kMark) {
      // Not a frame start: drop bytes up to the next introducer.
      std::size_t next = buffer_.find(static_cast<char>(tkstat::frame::kIntroducer), start_ + 1);
      if (next == std::string::npos) next = buffer_.size();
      skipped_ += next - start_;
      start_ = next;
      continue;
    }
    if (Pending() < kHeaderSize) return std::nullopt;
    const auto header =
        tkstat::frame::ParseHeader(std::span<const std::uint8_t, kHeaderSize>(at, kHeaderSize));
    if (!header) {
      ++skipped_;
      ++start_;
      continue;
    }
    const std::size_t total = kHeaderSize + static_cast<std::size_t>(header->payloadLength);
    if (Pending() < total) return std::nullopt;
    Frame f;
    f.group = header->group;
    f.name = header->name;
    f.blankLength = header->blankLength;
    f.payload.assign(buffer_, start_ + kHeaderSize, total - kHeaderSize);
    start_ += total;
    if (start_ == buffer_.size()) Clear();
    return f;
  }
  return std::nullopt;
}

}  // namespace sim
