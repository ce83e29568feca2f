/*
 * Splits a byte stream into command frames: Feed appends bytes, Next hands out whole frames one at
 * a time, and Pending and Clear let the caller see or drop a frame still incomplete. Each frame is
 * a fixed-size header, read by ReadHeader, and then a payload whose length that header gives.
 * Bytes that start no valid header are skipped and counted. A payload longer than the kept size
 * and not yet complete is streamed straight from Feed into the frame being built, holding only its
 * head; the frame is queued for Next once its last byte is counted.
 */
#include "sim/frame_reader.h"

#include <algorithm>

namespace sim {

// Only a field of exactly kDigits decimal digits counts, so "00000042" gives 42; a space, a sign
// or another size gives nothing.
std::optional<std::uint32_t> ReadDigits(std::string_view field) {
  if (field.size() != kDigits) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
  }
  return value;
}

std::string DigitField(std::size_t n) {
  std::string field(kDigits, '0');
  // Fills from the right and stops once n is spent, leaving zeros in front: 42 becomes "00000042".
  for (std::size_t i = kDigits; i-- > 0 && n > 0; n /= 10)
    field[i] = static_cast<char>('0' + n % 10);
  return field;
}

std::optional<Frame> ReadHeader(std::string_view header) {
  if (header.size() != kHeaderSize || header[0] != kIntroducer || header[1] != kMark) {
    return std::nullopt;
  }
  const auto unpadded = [&](std::size_t at, std::size_t size) {
    std::string_view text = header.substr(at, size);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return std::string(text);
  };
  Frame f;
  f.group = unpadded(kGroupAt, kGroupSize);
  f.name = unpadded(kNameAt, kNameSize);
  const std::string_view field = header.substr(kLengthAt, kDigits);
  // A blank length field is a form of its own rather than a fault, so the frame's length is left
  // as the Frame was built.
  if (field == std::string_view("        ")) {
    f.blankLength = true;
    return f;
  }
  const auto length = ReadDigits(field);
  if (!length) return std::nullopt;
  f.length = *length;
  return f;
}

std::size_t FrameReader::FeedLong(std::span<const std::uint8_t> bytes) {
  const std::size_t take = std::min(longLeft_, bytes.size());
  // Only the first kept_ payload bytes are stored; the rest are counted off longLeft_ and dropped.
  const std::size_t room = kept_ - std::min(kept_, long_->payload.size());
  long_->payload.append(reinterpret_cast<const char*>(bytes.data()), std::min(room, take));
  longLeft_ -= take;
  if (longLeft_ == 0) {
    ready_.push_back(std::move(*long_));
    long_.reset();
  }
  return take;
}

void FrameReader::Feed(std::span<const std::uint8_t> bytes) {
  // Bytes that belong to a long payload go to it first, and only what follows it joins the buffer.
  if (long_) bytes = bytes.subspan(FeedLong(bytes));
  if (bytes.empty()) return;
  Compact();
  buffer_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::size_t FrameReader::Pending() const {
  // A long frame in progress counts its header and the head kept so far.
  return buffer_.size() - start_ + (long_ ? kHeaderSize + long_->payload.size() : 0);
}

void FrameReader::Clear() {
  buffer_.clear();
  start_ = 0;
  awaited_ = 0;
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
  if (!ready_.empty()) {
    Frame f = std::move(ready_.front());
    ready_.pop_front();
    return f;
  }
  // Spares rescanning the header while a frame of known size is still short.
  if (awaited_ != 0 && buffer_.size() - start_ < awaited_) return std::nullopt;
  awaited_ = 0;
  // A single byte cannot yet be judged as a frame start, so it waits for more.
  while (!long_ && buffer_.size() - start_ >= 2) {
    const auto* at = reinterpret_cast<const std::uint8_t*>(buffer_.data()) + start_;
    const std::size_t pending = buffer_.size() - start_;
    if (at[0] != kIntroducer || at[1] != kMark) {
      // Not a frame start: drop bytes up to the next introducer.
      std::size_t next = buffer_.find(kIntroducer, start_ + 1);
      if (next == std::string::npos) next = buffer_.size();
      skipped_ += next - start_;
      start_ = next;
      continue;
    }
    if (pending < kHeaderSize) return std::nullopt;
    auto header = ReadHeader(std::string_view(buffer_).substr(start_, kHeaderSize));
    if (!header) {
      // A bad header skips only one byte, so a frame starting inside it can still be found.
      ++skipped_;
      ++start_;
      continue;
    }
    Frame f = std::move(*header);
    const std::size_t total = kHeaderSize + f.length;
    // Only an incomplete frame turns long; one that is already whole is cut to kept_ below
    // instead.
    if (pending < total && f.length > kept_) {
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
    if (pending < total) {
      awaited_ = total;
      return std::nullopt;
    }
    f.payload.assign(buffer_, start_ + kHeaderSize, std::min(f.length, kept_));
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
