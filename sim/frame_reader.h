// The printer's side of the frame layout, and the reassembly of command
// frames from the bytes of consecutive send calls: a header may come in
// pieces and its payload in a later call. A long payload (a firmware image)
// need not be held whole: its first bytes are kept, as many as the reader
// is told (kKeptPayload unless the printer checks whole images), and the
// rest is counted off as it streams in.
//
// The layout is written here from the frame's definition, not taken from
// the library, so that a layout fault of the library shows against it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace sim {

// ESC, "P", group (6), name (16), length (8 digits, or 8 spaces: none).
inline constexpr char kIntroducer = 0x1B;
inline constexpr char kMark = 'P';
inline constexpr std::size_t kGroupAt = 2;
inline constexpr std::size_t kGroupSize = 6;
inline constexpr std::size_t kNameAt = kGroupAt + kGroupSize;
inline constexpr std::size_t kNameSize = 16;
inline constexpr std::size_t kLengthAt = kNameAt + kNameSize;
inline constexpr std::size_t kDigits = 8;
inline constexpr std::size_t kHeaderSize = kLengthAt + kDigits;

struct Frame {
  std::string group;  // without padding
  std::string name;   // without padding
  bool blankLength = false;
  std::size_t length = 0;  // the payload's length as the header declared it
  std::string payload;     // the payload, or as much of its head as the reader keeps
};

// Reads a 32-byte header: introducer and mark, group and name without their
// trailing spaces, and a length field of eight digits or eight spaces.
// Nothing for anything else.
std::optional<Frame> ReadHeader(std::string_view header);

// Eight decimal digits exactly, as the printer reads a length or a value.
std::optional<std::uint32_t> ReadDigits(std::string_view field);

// n as eight zero-filled digits: a reply's length field. n < 100,000,000.
std::string DigitField(std::size_t n);

class FrameReader {
 public:
  static constexpr std::size_t kKeptPayload = 64 * 1024;

  explicit FrameReader(std::size_t keptPayload = kKeptPayload) : kept_(keptPayload) {}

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

  std::size_t kept_;  // of a payload, at most this many bytes are kept
  std::string buffer_;
  std::size_t start_ = 0;
  // The bytes the frame at start_ takes in all, once its header was read
  // and its payload is still arriving; 0 otherwise. Spares reading the
  // header again at every piece of its payload.
  std::size_t awaited_ = 0;
  std::size_t skipped_ = 0;
  std::optional<Frame> long_;  // a long frame still arriving
  std::size_t longLeft_ = 0;   // its payload bytes yet to come
  std::deque<Frame> ready_;    // long frames completed, before what follows them
};

}  // namespace sim
