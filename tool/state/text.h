// Text helpers with the tool's rules: trimming removes spaces only, a cut
// to k characters of a shorter text is the whole text, and single-byte text
// maps each byte to the code unit of the same value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "state/tool_state.h"

namespace updtool {

// Leading and trailing spaces (U+0020 only) removed.
Text Trim(std::u16string_view s);

// The first k characters, or the whole text when it is shorter; empty for k <= 0.
Text Left(std::u16string_view s, std::int64_t k);

// Single-byte forms of the tool's texts. Units above 0xFF become '?'.
std::string Narrow(std::u16string_view s);
Text Widen(std::string_view bytes);

// The text a library query left in `buffer` (size bytes): the first `count`
// bytes, but never past the text's terminating zero or the buffer, so that
// a count that claims more than arrived shows only what is there. A negative
// count (failed query) gives the empty text.
Text TakeReply(const char* buffer, std::size_t size, std::int32_t count);

// UTF-8 of the tool's UTF-16 text; an unpaired surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view text);
// UTF-16 of UTF-8 text (command-line arguments); bytes that are not UTF-8
// become U+FFFD.
Text FromUtf8(std::string_view text);

}  // namespace updtool
