// The tool's directory as a fresh temporary directory, removed afterwards.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "state/files.h"
#include "state/text.h"

namespace updtool::testing {

class TempFiles final : public Files {
 public:
  TempFiles() {
    std::random_device rd;
    dir_ = std::filesystem::temp_directory_path() /
           ("updtool-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir_);
  }
  ~TempFiles() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream out(dir_ / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  // A file's bytes, or nullopt when it cannot be read.
  std::optional<std::string> ReadBack(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::vector<std::string> opened;  // paths as the tool asked for them

  Text ToolDirectory() override { return Widen(dir_.string()); }

  PathKind KindOf(const Text& path) override {
    std::string native = Narrow(path);
    for (char& c : native) {
      if (c == '\\') c = '/';
    }
    std::error_code ec;
    const auto status = std::filesystem::status(native, ec);
    if (ec || !std::filesystem::exists(status)) return PathKind::kNothing;
    return std::filesystem::is_regular_file(status) ? PathKind::kRegularFile : PathKind::kOther;
  }

  std::unique_ptr<ReadableFile> OpenForRead(const Text& path) override {
    opened.push_back(Narrow(path));
    // The tool joins with "\"; here the separator is "/".
    std::string native = Narrow(path);
    for (char& c : native) {
      if (c == '\\') c = '/';
    }
    auto file = std::make_unique<File>(native);
    if (!file->in) return nullptr;
    return file;
  }

 private:
  struct File final : ReadableFile {
    explicit File(const std::string& p) : path(p), in(p, std::ios::binary) {}
    // As the file system reports it; -1 for what has no length (a folder).
    std::int64_t Length() override {
      std::error_code ec;
      const auto size = std::filesystem::file_size(path, ec);
      return ec ? -1 : static_cast<std::int64_t>(size);
    }
    bool Read(std::span<std::uint8_t> into) override {
      in.read(reinterpret_cast<char*>(into.data()), static_cast<std::streamsize>(into.size()));
      return static_cast<std::size_t>(in.gcount()) == into.size();
    }
    std::string path;
    std::ifstream in;
  };

  std::filesystem::path dir_;
};

}  // namespace updtool::testing
