// Loading a data file of the update into memory: the whole file, from the
// tool's directory, filled up with zero bytes by the rule of its kind.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "state/files.h"
#include "state/window.h"

namespace updtool {

struct FillRule {
  // Zero bytes appended to n bytes.
  std::int64_t (*padding)(std::int64_t n);
  // The longest filled length the tool's buffer takes.
  std::int64_t maxFilled;
};

// Firmware image: n mod 32 zero bytes (the remainder itself); 100 bytes
// become 104, 33 become 34.
inline constexpr FillRule kFirmwareFill{[](std::int64_t n) { return n % 32; }, 5'000'000};
// Colour data: up to the next multiple of 4.
inline constexpr FillRule kColorDataFill{[](std::int64_t n) { return n % 4 ? 4 - n % 4 : 0; },
                                         60'000};

struct LoadedFile {
  enum class Outcome : std::uint8_t {
    kLoaded,
    kEmpty,     // empty, or could not be opened or read
    kTooLarge,  // the filled length would not fit the buffer; nothing read
    kNotAFile,  // a folder, a pipe or a device; not opened
  };
  Outcome outcome = Outcome::kEmpty;
  std::vector<std::uint8_t> data;  // the file's bytes and the fill
  std::size_t fileLength = 0;      // how many of them are the file's

  bool Loaded() const { return outcome == Outcome::kLoaded; }
  std::span<const std::uint8_t> FileBytes() const { return {data.data(), fileLength}; }
  std::int32_t Length() const { return static_cast<std::int32_t>(data.size()); }
};

// Reads the file named `name` (untrimmed) from the tool's directory, closing
// it before returning. `afterOpen`, when given, runs right after the file
// has been opened.
LoadedFile LoadDataFile(Files& files, const Text& name, const FillRule& rule,
                        const std::function<void()>& afterOpen = {});

// Why a file was not loaded: the name, then " File Not Opend",
// " File Too Large" or " is not a file".
Text LoadFailureText(const Text& name, LoadedFile::Outcome outcome);

}  // namespace updtool
