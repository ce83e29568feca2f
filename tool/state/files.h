// The files seam: the tool's own directory and its data files, read as raw
// bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "state/tool_state.h"

namespace updtool {

// A file open for reading; closed when destroyed.
class ReadableFile {
 public:
  virtual ~ReadableFile() = default;
  // The file's length in bytes.
  virtual std::int64_t Length() = 0;
  // Reads the next into.size() bytes in order into `into`. Returns false
  // when fewer could be read; `into` then holds what was read, zeros after.
  virtual bool Read(std::span<std::uint8_t> into) = 0;
};

class Files {
 public:
  virtual ~Files() = default;
  // The directory that holds the tool's executable, without a trailing "\".
  virtual Text ToolDirectory() = 0;
  // Opens `path` (directory, "\", name) for reading as raw bytes; null when
  // it cannot be opened.
  virtual std::unique_ptr<ReadableFile> OpenForRead(const Text& path) = 0;
};

}  // namespace updtool
