/*
 * Implements the tool's text rules: trimming that removes spaces only, prefixes clamped to the
 * text, single-byte conversion with one code unit per byte, reading a library reply buffer, and
 * UTF-16/UTF-8 conversion that puts U+FFFD wherever no valid sequence is found. The functions
 * stand alone except that TakeReply reads its bytes through Widen and ToUtf8 emits each code point
 * through the private AppendUtf8 encoder.
 */
#include "state/text.h"

#include <algorithm>

namespace updtool {
namespace {

// Picks the 1 to 4 byte form by range; for example U+00E9 gives 0xC3 (0xC0|0x03) then 0xA9
// (0x80|0x29).
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

Text Trim(std::u16string_view s) {
  // An empty or all-space text returns here, so last is only computed when a non-space exists.
  const auto first = s.find_first_not_of(u' ');
  if (first == std::u16string_view::npos) return {};
  const auto last = s.find_last_not_of(u' ');
  return Text(s.substr(first, last - first + 1));
}

Text Left(std::u16string_view s, std::int64_t k) {
  // The size clamp keeps substr within the text: k = 10 on "abc" yields "abc".
  if (k <= 0) return {};
  return Text(s.substr(
      0, static_cast<std::size_t>(std::min<std::int64_t>(k, static_cast<std::int64_t>(s.size())))));
}

std::string Narrow(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  // For example u"é€" becomes the byte 0xE9 followed by '?'.
  for (char16_t c : s) out.push_back(c <= 0xFF ? static_cast<char>(c) : '?');
  return out;
}

Text Widen(std::string_view bytes) {
  Text out;
  out.reserve(bytes.size());
  // Going through unsigned char keeps byte 0xE9 as unit 0x00E9 instead of a sign-extended 0xFFE9.
  for (char b : bytes) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(b)));
  return out;
}

Text TakeReply(const char* buffer, std::size_t size, std::int32_t count) {
  // A zero or negative (failed) count gives the empty text without reading the buffer.
  if (count <= 0) return {};
  const std::size_t limit = std::min<std::size_t>(static_cast<std::size_t>(count), size);
  std::size_t n = 0;
  while (n < limit && buffer[n] != '\0') ++n;
  return Widen(std::string_view(buffer, n));
}

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t u = text[i];
    // A high surrogate followed by a low one is combined: D83D DE00 gives 0x10000 + (0x3D << 10) +
    // 0x200 = 0x1F600.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((char32_t{u} - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, u);
    }
  }
  return out;
}

Text FromUtf8(std::string_view text) {
  Text out;
  std::size_t i = 0;
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  while (i < text.size()) {
    const unsigned char b = byte(i);
    int extra = 0;
    char32_t c = 0;
    // The lead byte's high bits give the number of continuation bytes and its low bits the first
    // payload bits; a stray continuation byte or 0xF8 and above is replaced at once.
    if (b < 0x80) {
      c = b;
    } else if ((b & 0xE0) == 0xC0) {
      extra = 1;
      c = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2;
      c = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3;
      c = b & 0x07;
    } else {
      out += static_cast<char16_t>(kReplacement);
      ++i;
      continue;
    }
    bool ok = true;
    for (int k = 1; ok && k <= extra; ++k) {
      if (i + static_cast<std::size_t>(k) >= text.size() ||
          (byte(i + static_cast<std::size_t>(k)) & 0xC0) != 0x80) {
        ok = false;
      } else {
        c = (c << 6) | (byte(i + static_cast<std::size_t>(k)) & 0x3F);
      }
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    // On any failure only the lead byte is consumed, so the bytes after it are examined again as
    // new leads; C0 80 decodes to 0, below kLeast[1], and is rejected.
    if (!ok || c < kLeast[extra] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
      out += static_cast<char16_t>(kReplacement);
      ++i;
      continue;
    }
    // Code points past U+FFFF are split into a high and a low surrogate.
    if (c >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

}  // namespace updtool
