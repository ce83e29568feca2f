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

// What a path names.
enum class PathKind : std::uint8_t {
  kNothing,      // nothing there, or it cannot be looked at
  kRegularFile,  // a file of bytes
  kOther,        // a folder, a pipe, a device: never opened for reading
};

class Files {
 public:
  virtual ~Files() = default;
  // The directory that holds the tool's executable, without a trailing "\".
  virtual Text ToolDirectory() = 0;
  // What `path` (directory, "\", name) names, without opening it (a pipe
  // would wait for a writer). The default is for file systems that hold
  // regular files only.
  virtual PathKind KindOf(const Text& path) {
    (void)path;
    return PathKind::kRegularFile;
  }
  // Opens `path` (directory, "\", name) for reading as raw bytes; null when
  // it cannot be opened.
  virtual std::unique_ptr<ReadableFile> OpenForRead(const Text& path) = 0;
};

}  // namespace updtool
