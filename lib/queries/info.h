// Information and counter queries: one read command each, the reply read
// either as a number after its prefix letters or as a text.
#pragma once

#include <cstdint>

#include "frame/frame.h"
#include "transport/transport.h"

namespace tkstat {

// Sends the read command `cmd` and receives its reply's payload at the start
// of the result area. Returns the payload's length, or -1 when the exchange
// failed. Readers look at no more than this payload, so an empty one never
// reads as what an earlier reply left behind.
std::int32_t ReadCommand(Transport& t, std::int32_t port, frame::Cmd cmd);

// Number query for a command whose reply is a number after its prefix: the number after the
// command's prefix, 0 when none is read, -1 when the exchange fails.
std::int32_t NumberQuery(Transport& t, std::int32_t port, frame::Cmd cmd);

// The media quantity less 50 when it exceeds 50, else 0; -1 on failure.
std::int32_t GetMediaCounterR(Transport& t, std::int32_t port);

// The media-id number; -1 when the exchange fails or no number is read.
std::int32_t GetMediaIdSetInfo(Transport& t, std::int32_t port);

// Payload bytes 2..5 as one big-endian signed number, each byte taken as a
// signed 8-bit value; -1 when the exchange fails or fewer than 6 bytes came.
std::int32_t GetMediaColorOffset(Transport& t, std::int32_t port);

// How a text query copies its text and counts its length.
enum class TextRule : std::uint8_t {
  kLessOne,     // whole text; its length less one (leaves out the final CR)
  kWhole,       // whole text; its length
  kFromThird,   // text from its third byte; the whole text's length less one
  kFixedTwenty  // whole text; always 20
};

// Text query: copies the payload text up to and including its first zero
// byte into `text` (which must hold 4089 bytes for any reply) and returns the
// length by `rule`; -1 with `text` untouched when the exchange fails.
std::int32_t TextQuery(Transport& t, std::int32_t port, frame::Cmd cmd, TextRule rule, char* text);

}  // namespace tkstat
