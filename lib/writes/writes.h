// Maintenance and update writes: each sends one write command in the pieces
// the printer expects and reads no reply.
#pragma once

#include <cstdint>

#include "frame/frame.h"
#include "transport/transport.h"

namespace tkstat {

// "MNT_WT"/"COUNTER_CLEAR" with the payload C, <letter>, CR, NUL in one piece
// of 36 bytes. Returns the monitor's result.
std::int32_t SetClearCounter(Transport& t, std::int32_t port, char letter);

// A 32-byte header then the value as an eight-digit field. Returns the
// result of the value's send; `earlyFailure` (the entry's failure value)
// when the header's send fails or the value does not fit the field (nothing
// is sent then).
std::int32_t SetValue(Transport& t, std::int32_t port, frame::Cmd cmd, std::int32_t value,
                      std::int32_t earlyFailure);

// A single 32-byte frame with no payload ("FLASH_REWRITE", "TBL_CL").
std::int32_t SendFrame(Transport& t, std::int32_t port, frame::Cmd cmd);

// The header less its length field (24), the length field (8), then the
// caller's data in one send, never copied. The data writes' failure value
// when an earlier piece fails, or when the length is outside 0..99,999,999
// or data is null (nothing sent).
std::int32_t SetDataWrite(Transport& t, std::int32_t port, frame::Cmd cmd, const void* data,
                          std::int32_t length);

// The colour-data version: group piece (8), "Version" name (16), the length
// rounded up to whole 16-byte blocks (8), then that many bytes: the caller's
// `length` bytes followed by zero bytes. The entry's failure value when an
// earlier piece fails or the arguments are unusable (nothing sent then).
std::int32_t SetColorDataVersion(Transport& t, std::int32_t port, const void* data,
                                 std::int32_t length);

// The rounded length of a version write (tkproto::WholeBlocks: a multiple
// of 16 stays as it is).
std::uint32_t RoundVersionLength(std::int32_t length);

}  // namespace tkstat
