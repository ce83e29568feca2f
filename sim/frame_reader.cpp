#include "sim/frame_reader.h"

#include <algorithm>

#include "frame/frame.h"

namespace sim {

std::size_t FrameReader::FeedLong(std::span<const std::uint8_t> bytes) {
  const std::size_t take = std::min(longLeft_, bytes.size());
  const std::size_t room = kKeptPayload - std::min(kKeptPayload, long_->payload.size());
  long_->payload.append(reinterpret_cast<const char*>(bytes.data()), std::min(room, take));
  longLeft_ -= take;
  if (longLeft_ == 0) {
    ready_.push_back(std::move(*long_));
    long_.reset();
  }
  return take;
}

void FrameReader::Feed(std::span<const std::uint8_t> bytes) {
  if (long_) bytes = bytes.subspan(FeedLong(bytes));
  if (bytes.empty()) return;
  Compact();
  buffer_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::size_t FrameReader::Pending() const {
  return buffer_.size() - start_ + (long_ ? tkstat::frame::kHeaderSize + long_->payload.size() : 0);
}

void FrameReader::Clear() {
  buffer_.clear();
  start_ = 0;
  long_.reset();
  longLeft_ = 0;
  ready_.clear();
}

void FrameReader::Compact() {
  if (start_ == 0) return;
  buffer_.erase(0, start_);
  start_ = 0;
}

std::optional<Frame> FrameReader::Next() {
  using tkstat::frame::kHeaderSize;
  if (!ready_.empty()) {
    Frame f = std::move(ready_.front());
    ready_.pop_front();
    return f;
  }
  while (!long_ && buffer_.size() - start_ >= 2) {
    const auto* at = reinterpret_cast<const std::uint8_t*>(buffer_.data()) + start_;
    const std::size_t pending = buffer_.size() - start_;
    if (at[0] != tkstat::frame::kIntroducer || at[1] != tkstat::frame::kMark) {
      // Not a frame start: drop bytes up to the next introducer.
      std::size_t next = buffer_.find(static_cast<char>(tkstat::frame::kIntroducer), start_ + 1);
      if (next == std::string::npos) next = buffer_.size();
      skipped_ += next - start_;
      start_ = next;
      continue;
    }
    if (pending < kHeaderSize) return std::nullopt;
    const auto header =
        tkstat::frame::ParseHeader(std::span<const std::uint8_t, kHeaderSize>(at, kHeaderSize));
    if (!header) {
      ++skipped_;
      ++start_;
      continue;
    }
    Frame f;
    f.group = header->group;
    f.name = header->name;
    f.blankLength = header->blankLength;
    f.length = static_cast<std::size_t>(header->payloadLength);
    const std::size_t total = kHeaderSize + f.length;
    if (pending < total && f.length > kKeptPayload) {
      // A long payload: keep its head from here on, count the rest off.
      long_ = std::move(f);
      longLeft_ = long_->length;
      start_ += kHeaderSize;
      const std::size_t have = buffer_.size() - start_;
      FeedLong({at + kHeaderSize, have});  // not all of it: the frame is incomplete
      buffer_.clear();
      start_ = 0;
      return std::nullopt;
    }
    if (pending < total) return std::nullopt;
    f.payload.assign(buffer_, start_ + kHeaderSize, std::min(f.length, kKeptPayload));
    start_ += total;
    if (start_ == buffer_.size()) {
      buffer_.clear();
      start_ = 0;
    }
    return f;
  }
  return std::nullopt;
}

}  // namespace sim
