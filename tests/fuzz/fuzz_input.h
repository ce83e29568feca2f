// Reads a fuzzer's input as a stream of small decisions; past its end every
// read gives zeros.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fuzzing {

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return at_ >= size_; }
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::uint32_t Number(int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | Byte();
    return v;
  }
  // The next n bytes, or as many as are left; a view into the input.
  std::string_view Bytes(std::size_t n) {
    const std::size_t left = at_ < size_ ? size_ - at_ : 0;
    if (n > left) n = left;
    const std::string_view s(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return s;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace fuzzing
