#include "state/text.h"

#include <algorithm>

namespace updtool {

Text Trim(std::u16string_view s) {
  const auto first = s.find_first_not_of(u' ');
  if (first == std::u16string_view::npos) return {};
  const auto last = s.find_last_not_of(u' ');
  return Text(s.substr(first, last - first + 1));
}

Text Left(std::u16string_view s, std::int64_t k) {
  if (k <= 0) return {};
  return Text(s.substr(
      0, static_cast<std::size_t>(std::min<std::int64_t>(k, static_cast<std::int64_t>(s.size())))));
}

std::string Narrow(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char16_t c : s) out.push_back(c <= 0xFF ? static_cast<char>(c) : '?');
  return out;
}

Text Widen(std::string_view bytes) {
  Text out;
  out.reserve(bytes.size());
  for (char b : bytes) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(b)));
  return out;
}

Text TakeReply(const char* buffer, std::size_t size, std::int32_t count) {
  if (count <= 0) return {};
  const std::size_t limit = std::min<std::size_t>(static_cast<std::size_t>(count), size);
  std::size_t n = 0;
  while (n < limit && buffer[n] != '\0') ++n;
  return Widen(std::string_view(buffer, n));
}

}  // namespace updtool
