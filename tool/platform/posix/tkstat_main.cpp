// tkstat built natively, for tests and for trying the verbs on a Linux
// machine: the library is libtkstat.so beside the program (with the
// emulated printer's libtkmon.so beside it), and the installed printers come
// from the file named by TK_PRINTERS, one a line: device name, tab, port,
// tab, the spooler's attribute bits in hexadecimal (800: bidirectional
// support, 400: working offline).
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/cli.h"
#include "history/history.h"
#include "state/bound_tkstat.h"
#include "state/text.h"

namespace {

using namespace updtool;
namespace fs = std::filesystem;

fs::path ProgramFolder() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path() : self.parent_path();
}

struct FilePrinter {
  std::string name;
  std::string port;
  std::uint32_t attributes = 0;
};

class FileSpooler final : public Spooler {
 public:
  FileSpooler() {
    const char* file = std::getenv("TK_PRINTERS");
    if (file == nullptr) return;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
      std::istringstream fields(line);
      FilePrinter p;
      std::string attributes;
      if (!std::getline(fields, p.name, '\t') || !std::getline(fields, p.port, '\t')) continue;
      std::getline(fields, attributes);
      p.attributes = static_cast<std::uint32_t>(std::strtoul(attributes.c_str(), nullptr, 16));
      printers_.push_back(p);
    }
  }
  std::vector<Text> DeviceNames() override {
    std::vector<Text> names;
    for (const FilePrinter& p : printers_) names.push_back(history::FromUtf8(p.name));
    return names;
  }
  bool OpenPrinter(const std::string& name, PrinterHandle* handle) override {
    for (std::size_t i = 0; i < printers_.size(); ++i) {
      if (printers_[i].name == name) {
        *handle = i + 1;
        return true;
      }
    }
    return false;
  }
  std::uint32_t Info5Size(PrinterHandle handle) override {
    return static_cast<std::uint32_t>(20 + printers_[handle - 1].port.size() + 1);
  }
  bool GetInfo5(PrinterHandle handle, std::uint32_t, PrinterInfo5* info) override {
    info->portName = printers_[handle - 1].port;
    info->attributes = printers_[handle - 1].attributes;
    return true;
  }
  void ClosePrinter(PrinterHandle) override {}
  // The host's code page is UTF-8 here.
  std::string ToHostCodePage(std::u16string_view text) override { return history::ToUtf8(text); }
  Text FromHostCodePage(std::string_view bytes) override { return history::FromUtf8(bytes); }

 private:
  std::vector<FilePrinter> printers_;
};

class RealClock final : public Clock {
 public:
  void Sleep(std::uint32_t ms) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
  std::uint64_t NowMs() override {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
  }
};

class FolderFiles final : public Files {
 public:
  Text ToolDirectory() override { return history::FromUtf8(ProgramFolder().string()); }
  std::unique_ptr<ReadableFile> OpenForRead(const Text& path) override {
    std::string p = history::ToUtf8(path);
    for (char& c : p) {
      if (c == '\\') c = '/';
    }
    auto in = std::make_unique<std::ifstream>(p, std::ios::binary);
    if (!*in) return nullptr;
    struct File final : ReadableFile {
      std::unique_ptr<std::ifstream> in;
      std::int64_t Length() override {
        const auto at = in->tellg();
        in->seekg(0, std::ios::end);
        const auto end = in->tellg();
        in->seekg(at);
        return static_cast<std::int64_t>(end);
      }
      bool Read(std::span<std::uint8_t> into) override {
        in->read(reinterpret_cast<char*>(into.data()), static_cast<std::streamsize>(into.size()));
        const auto got = static_cast<std::size_t>(in->gcount());
        std::fill(into.begin() + static_cast<std::ptrdiff_t>(got), into.end(), std::uint8_t{0});
        return got == into.size();
      }
    };
    auto f = std::make_unique<File>();
    f->in = std::move(in);
    return f;
  }
};

// libtkstat.so from the program's folder, whatever name the caller asks for.
class FolderLoader final : public ModuleLoader {
 public:
  ModuleHandle Load(const char*) override {
    return dlopen((ProgramFolder() / "libtkstat.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  EntryAddress Find(ModuleHandle module, const char* name) override {
    return reinterpret_cast<EntryAddress>(dlsym(module, name));
  }
};

class StdConsole final : public cli::Console {
 public:
  void Out(std::string_view text) override { std::cout << text << std::flush; }
  void Err(std::string_view text) override { std::cerr << text << std::flush; }
  bool ErrIsConsole() override { return isatty(STDERR_FILENO) != 0; }
  std::optional<bool> Confirm(std::string_view question) override {
    if (isatty(STDIN_FILENO) == 0) return std::nullopt;
    Err(question);
    std::string line;
    if (!std::getline(std::cin, line)) return std::nullopt;
    return !line.empty() && (line[0] == 'y' || line[0] == 'Y');
  }
  bool TakeInterrupt() override { return false; }
};

fs::path StateFolder() {
  if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg != nullptr && *xdg != '\0') {
    return fs::path(xdg) / "hrupdater";
  }
  const char* home = std::getenv("HOME");
  return fs::path(home != nullptr ? home : ".") / ".local" / "state" / "hrupdater";
}

class FileHistory final : public cli::HistoryStore {
 public:
  explicit FileHistory(cli::Console& console) : console_(console) {}
  std::string UtcNow() override { return history::UtcNow(); }
  void Append(const UpdateRecord& record) override {
    std::error_code ec;
    fs::create_directories(StateFolder(), ec);
    const int fd = open(Location().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    const std::string line = history::HistoryLine(record);
    // One write of the whole line: appended whole or not at all.
    const bool ok =
        fd >= 0 && write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    const int error = errno;
    if (fd >= 0) close(fd);
    if (!ok) {
      console_.Err("tkstat: the update history could not be written to " + Location() + ": " +
                   std::strerror(error) + "\n");
    }
  }
  std::optional<std::string> ReadAll(std::string* why) override {
    std::ifstream in(Location(), std::ios::binary);
    if (!in) {
      if (fs::exists(Location())) *why = "the update history " + Location() + " cannot be read";
      return std::nullopt;
    }
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
  }
  std::string Location() override { return (StateFolder() / "history.jsonl").string(); }

 private:
  cli::Console& console_;
};

// One update at a time on this machine: an exclusive lock on a file that
// every user can open.
class LockGuard final : public cli::MachineGuard {
 public:
  bool Acquire() override {
    const char* dir = std::getenv("TK_LOCK_DIR");
    const fs::path lock = fs::path(dir != nullptr ? dir : "/tmp") / "hrupdater-update.lock";
    const int fd = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    return fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;  // kept open until the process ends
  }
};

}  // namespace

int main(int argc, char** argv) {
  StdConsole console;
  cli::ConsoleWindow window(console);
  FileSpooler spooler;
  RealClock clock;
  FolderFiles files;
  FolderLoader loader;
  BoundTkStat api(loader, window);
  FileHistory history(console);
  LockGuard guard;
  cli::Services services{spooler, clock, files, api, history, console, guard, window};
  std::vector<Text> args;
  for (int i = 1; i < argc; ++i) args.push_back(history::FromUtf8(argv[i]));
  return cli::Run(args, services);
}
