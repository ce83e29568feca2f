// Fuzzes the S-record image check with arbitrary images, and holds it to
// what its answer says about the image: a fault names a line of the file; a
// fault on a line is found from that line and those before it alone,
// whatever follows; an image that passes has its one termination record
// last, data records before it and sound records throughout, and stays
// sound when blank lines follow it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "srecord/srecord_check.h"

namespace {

using tk::srec::Check;
using tk::srec::CheckImage;
using tk::srec::Fault;

Check Of(std::string_view image) {
  return CheckImage({reinterpret_cast<const std::uint8_t*>(image.data()), image.size()});
}

void Expect(bool holds) {
  if (!holds) __builtin_trap();
}

// The file's lines, each with its line end (the last may have none).
std::vector<std::string_view> Lines(std::string_view image) {
  std::vector<std::string_view> lines;
  while (!image.empty()) {
    const std::size_t lf = image.find('\n');
    const std::size_t n = lf == std::string_view::npos ? image.size() : lf + 1;
    lines.push_back(image.substr(0, n));
    image.remove_prefix(n);
  }
  return lines;
}

// A line without its LF or CR LF.
std::string_view Content(std::string_view line) {
  if (!line.empty() && line.back() == '\n') {
    line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  }
  return line;
}

bool Begins(std::string_view line, const char* types) {
  return line.size() >= 2 && line[0] == 'S' &&
         std::string_view(types).find(line[1]) != std::string_view::npos;
}

int Digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A record read the plain way: 'S', a type digit other than 4, then its
// bytes: the count, then as many bytes, the address of the type's length
// first and the checksum last. The address, or -1 when the record is not
// sound.
std::int64_t SoundRecord(std::string_view text) {
  if (text.size() < 4 || text.size() % 2 != 0 || text[0] != 'S') return -1;
  if (text[1] < '0' || text[1] > '9' || text[1] == '4') return -1;
  // The address's bytes for S0 to S9.
  constexpr std::size_t kAddressBytes[] = {2, 2, 3, 4, 0, 2, 3, 4, 3, 2};
  const std::size_t address = kAddressBytes[text[1] - '0'];
  std::vector<int> bytes;
  for (std::size_t i = 2; i < text.size(); i += 2) {
    const int hi = Digit(text[i]);
    const int lo = Digit(text[i + 1]);
    if (hi < 0 || lo < 0) return -1;
    bytes.push_back(hi * 16 + lo);
  }
  int sum = 0;
  for (int b : bytes) sum += b;
  if (static_cast<std::size_t>(bytes[0]) + 1 != bytes.size() || sum % 256 != 0xFF) return -1;
  if (bytes.size() < address + 2) return -1;
  std::int64_t value = 0;
  for (std::size_t i = 1; i <= address; ++i) value = value * 256 + bytes[i];
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view image(reinterpret_cast<const char*>(data), size);
  const Check check = CheckImage({data, size});
  const std::vector<std::string_view> lines = Lines(image);
  const std::size_t lineCount = lines.empty() ? 1 : lines.size();

  if (!check.Ok()) {
    Expect(check.line >= 1 && check.line <= lineCount);
    const auto begins = [&](std::size_t i, const char* types) {
      return i < lines.size() && Begins(lines[i], types);
    };
    switch (check.fault) {
      case Fault::kNoTermination:
        Expect(check.line == lineCount);
        for (std::size_t i = 0; i < lines.size(); ++i) Expect(!begins(i, "789"));
        break;
      case Fault::kNoDataRecord:
        Expect(begins(check.line - 1, "789"));
        for (std::size_t i = 0; i + 1 < check.line; ++i) Expect(!begins(i, "123"));
        break;
      default: {
        // Found on its line: the lines after it change nothing, nor do
        // other lines in their place.
        const std::string_view& at = lines[check.line - 1];
        const std::string_view through = image.substr(0, at.data() + at.size() - image.data());
        const Check prefix = Of(through);
        Expect(prefix.fault == check.fault && prefix.line == check.line);
        if (!through.empty() && through.back() == '\n') {
          const Check more = Of(std::string(through) + "S1030000FC\r\nS9030000FC\r\n");
          Expect(more.fault == check.fault && more.line == check.line);
        }
        break;
      }
    }
    return 0;
  }

  Expect(check.line == 0);
  // One termination record, the last record; before it no blank line, a
  // data record, every record sound, every count record right.
  std::size_t last = lines.size();
  while (last > 0 && Content(lines[last - 1]).empty()) --last;
  Expect(last > 0 && Begins(lines[last - 1], "789"));
  std::int64_t dataRecords = 0;
  for (std::size_t i = 0; i < last; ++i) {
    const std::string_view text = Content(lines[i]);
    const std::int64_t address = SoundRecord(text);
    Expect(address >= 0);
    Expect(i + 1 == last || !Begins(text, "789"));
    if (Begins(text, "56")) Expect(address == dataRecords);  // a count record
    dataRecords += Begins(text, "123");
  }
  Expect(dataRecords > 0);

  // Blank lines after it keep it sound; a record after it does not.
  const std::string ended = std::string(image) + (image.back() == '\n' ? "" : "\n");
  Expect(Of(ended + "\n").Ok());
  Expect(Of(ended + "\r\n\n").Ok());
  const Check after = Of(ended + "S9030000FC\n");
  Expect(after.fault == Fault::kAfterTermination && after.line == lines.size() + 1);
  return 0;
}
