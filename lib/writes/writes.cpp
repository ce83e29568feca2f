/*
 * Builds each write frame in the shared command area and sends it through SetCommand in pieces,
 * reading no reply. Arguments are checked before anything goes out. When any piece but the last
 * fails, the function stops and returns the entry's early-failure value; the last piece's result
 * is returned as it is.
 */
#include "writes/writes.h"

#include <cstring>
#include <new>
#include <vector>

#include "entries/entries.h"
#include "frame/frame.h"
#include "protocol/commands.h"

namespace tkstat {
namespace {

// 'C', the counter letter, CR and NUL, placed right behind the header in the command area.
constexpr std::int32_t kCounterClearPayload = 4;
constexpr std::int32_t kDataEarlyFailure = EntryFailure("SetFirmwDataWrite");
// Both data writes return kDataEarlyFailure from SetDataWrite, so the build fails if their
// entries' failure values ever differ.
static_assert(kDataEarlyFailure == EntryFailure("SetColorDataWrite"),
              "the data writes share their early failure");
constexpr std::int32_t kVersionEarlyFailure = EntryFailure("SetColorDataVersion");
// Padded versions up to this many bytes are built on the stack; larger ones go in a zero-filled
// vector.
constexpr std::size_t kSmallVersion = 256;

bool FitsData(const void* data, std::int32_t length) {
  // Null data is accepted only with a zero length, and the length must fit the eight-digit field.
  return frame::FitsField(length) && (data != nullptr || length == 0);
}

}  // namespace

std::int32_t SetClearCounter(Transport& t, std::int32_t port, char letter) {
  std::uint8_t* cmd = t.CommandArea();
  // kCounterClear is a kValue command, so its field reads "00000004".
  frame::BuildHeader(frame::Catalogue(frame::Cmd::kCounterClear), kCounterClearPayload, cmd);
  std::uint8_t* payload = cmd + frame::kHeaderSize;
  payload[0] = 'C';
  payload[1] = static_cast<std::uint8_t>(letter);
  payload[2] = 0x0D;
  payload[3] = 0x00;
  return t.SetCommand(port, cmd, frame::kHeaderSize + kCounterClearPayload);
}

std::int32_t SetValue(Transport& t, std::int32_t port, frame::Cmd cmd, std::int32_t value,
                      std::int32_t earlyFailure) {
  if (!frame::FitsField(value)) return earlyFailure;
  std::uint8_t* area = t.CommandArea();
  // The payload is the eight-byte field, so the header declares 8: for value 42 the header carries
  // "00000008" and the second send is "00000042".
  frame::BuildHeader(frame::Catalogue(cmd), frame::kFieldSize, area);
  if (t.SetCommand(port, area, frame::kHeaderSize) == 0) return earlyFailure;
  std::uint8_t field[frame::kFieldSize];
  frame::WriteField(value, field);
  return t.SetCommand(port, field, frame::kFieldSize);
}

std::int32_t SendFrame(Transport& t, std::int32_t port, frame::Cmd cmd) {
  std::uint8_t* area = t.CommandArea();
  // The 0 reaches the field only for a kValue command; a kZero command sends "00000000".
  frame::BuildHeader(frame::Catalogue(cmd), 0, area);
  return t.SetCommand(port, area, frame::kHeaderSize);
}

std::int32_t SetDataWrite(Transport& t, std::int32_t port, frame::Cmd cmd, const void* data,
                          std::int32_t length) {
  if (!FitsData(data, length)) return kDataEarlyFailure;
  std::uint8_t* area = t.CommandArea();
  frame::BuildHeader(frame::Catalogue(cmd), length, area);
  if (t.SetCommand(port, area, frame::kNoLengthSize) == 0) return kDataEarlyFailure;
  std::uint8_t field[frame::kFieldSize];
  // The length field is copied out and sent as its own piece, after the first 24 header bytes.
  std::memcpy(field, area + frame::kNoLengthSize, frame::kFieldSize);
  if (t.SetCommand(port, field, frame::kFieldSize) == 0) return kDataEarlyFailure;
  // A zero length still makes this third send.
  return t.SetCommand(port, data, length);
}

std::uint32_t RoundVersionLength(std::int32_t length) {
  return tkproto::WholeBlocks(static_cast<std::uint32_t>(length));
}

std::int32_t SetColorDataVersion(Transport& t, std::int32_t port, const void* data,
                                 std::int32_t length) {
  if (!FitsData(data, length)) return kVersionEarlyFailure;
  const std::uint32_t rounded = RoundVersionLength(length);
  // The rounded length must itself fit the eight-digit field, or nothing is sent.
  if (!frame::FitsField(rounded)) return kVersionEarlyFailure;

  // The printer takes whole 16-byte blocks; the caller gave `length` bytes,
  // so the rest of the last block is zeros rather than whatever follows the
  // caller's data in memory.
  const void* blocks = data;
  std::uint8_t small[kSmallVersion];
  std::vector<std::uint8_t> large;
  // When rounding changes nothing, the caller's data goes out as it is, with no copy.
  if (rounded != static_cast<std::uint32_t>(length)) {
    std::uint8_t* padded = small;
    if (rounded > sizeof small) {
      try {
        // assign zero-fills, so only the caller's bytes are copied on top.
        large.assign(rounded, 0);
      } catch (const std::bad_alloc&) {
        return kVersionEarlyFailure;
      }
      padded = large.data();
    } else {
      std::memset(small, 0, rounded);
    }
    if (length > 0) std::memcpy(padded, data, static_cast<std::size_t>(length));
    blocks = padded;
  }

  std::uint8_t* area = t.CommandArea();
  frame::BuildHeader(frame::Catalogue(frame::Cmd::kColorVersionWrite),
                     static_cast<std::int32_t>(rounded), area);
  std::uint8_t field[frame::kFieldSize];
  // The field is saved before the header goes out in three pieces: group piece, name, field.
  std::memcpy(field, area + frame::kNoLengthSize, frame::kFieldSize);
  if (t.SetCommand(port, area, frame::kGroupPieceSize) == 0) return kVersionEarlyFailure;
  if (t.SetCommand(port, area + frame::kGroupPieceSize, frame::kNameSize) == 0) {
    return kVersionEarlyFailure;
  }
  if (t.SetCommand(port, field, frame::kFieldSize) == 0) return kVersionEarlyFailure;
  return t.SetCommand(port, blocks, static_cast<std::int32_t>(rounded));
}

}  // namespace tkstat
