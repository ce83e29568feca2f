// Writes the three sample data files of the update, synthetic and ours:
//   HR70_0130.S         a firmware image of S-records (about 1.6 MB) whose
//                       header record carries the version "HR70  1.30"
//   HR70_300_0130.MTD   colour/control data whose table checksum is FC36
//   HR70_600_0130.MTD   colour/control data whose table checksum is 8D66
// Usage: gen_samples <output folder>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>

#include "sim/emulated_printer.h"
#include "sim/srecord.h"

namespace {

// A fixed pseudo-random stream, so every build writes the same files.
class Stream {
 public:
  explicit Stream(std::uint32_t seed) : x_(seed) {}
  char Next() {
    x_ ^= x_ << 13;
    x_ ^= x_ >> 17;
    x_ ^= x_ << 5;
    return static_cast<char>(x_ & 0xFF);
  }

 private:
  std::uint32_t x_;
};

std::string FirmwareImage() {
  constexpr int kRecords = 20000;
  constexpr int kRecordData = 32;
  std::string image = sim::SRecord('0', 0, 2, "HR70  1.30");
  Stream s(0x48523730u);
  for (int r = 0; r < kRecords; ++r) {
    std::string data;
    for (int i = 0; i < kRecordData; ++i) data += s.Next();
    image += sim::SRecord('3', 0x00100000u + static_cast<std::uint32_t>(r * kRecordData), 4, data);
  }
  return image + sim::SRecord('7', 0x00100000u, 4, "");
}

// Data of `size` bytes (a multiple of 4, so the tool sends it unpadded)
// whose last two bytes make the checksum come out as `target`.
std::string ColourData(const std::string& title, std::size_t size, std::uint32_t seed,
                       std::uint16_t target) {
  std::string data = title;
  data += '\0';
  Stream s(seed);
  while (data.size() < size - 2) data += s.Next();
  return sim::WithTableChecksum(std::move(data), target);
}

bool Write(const std::string& dir, const char* name, const std::string& bytes) {
  const std::string path = dir + "/" + name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "gen_samples: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen_samples <output folder>\n");
    return 2;
  }
  const std::string dir = argv[1];
  const std::string mtd300 = ColourData("MTD HR70 300dpi 0130", 40000, 300u, 0xFC36);
  const std::string mtd600 = ColourData("MTD HR70 600dpi 0130", 52000, 600u, 0x8D66);
  if (mtd300.empty() || mtd600.empty()) return 1;
  const bool ok = Write(dir, "HR70_0130.S", FirmwareImage()) &&
                  Write(dir, "HR70_300_0130.MTD", mtd300) &&
                  Write(dir, "HR70_600_0130.MTD", mtd600);
  return ok ? 0 : 1;
}
