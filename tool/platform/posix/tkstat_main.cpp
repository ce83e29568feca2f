// tkstat built natively, for tests and for trying the verbs on a Linux
// machine: the library is libtkstat.so beside the program (with the
// emulated printer's libtkmon.so beside it), and the installed printers come
// from the file named by TK_PRINTERS, one a line: device name, tab, port,
// tab, the spooler's attribute bits in hexadecimal (800: bidirectional
// support, 400: working offline).
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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
    for (const FilePrinter& p : printers_) names.push_back(FromUtf8(p.name));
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
  std::string ToHostCodePage(std::u16string_view text) override { return ToUtf8(text); }
  Text FromHostCodePage(std::string_view bytes) override { return FromUtf8(bytes); }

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
  Text ToolDirectory() override { return FromUtf8(ProgramFolder().string()); }
  PathKind KindOf(const Text& path) override {
    struct stat st {};
    if (::stat(Native(path).c_str(), &st) != 0) return PathKind::kNothing;
    return S_ISREG(st.st_mode) ? PathKind::kRegularFile : PathKind::kOther;
  }
  std::unique_ptr<ReadableFile> OpenForRead(const Text& path) override {
    const std::string p = Native(path);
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

 private:
  // The tool joins with "\"; here the separator is "/".
  static std::string Native(const Text& path) {
    std::string p = ToUtf8(path);
    for (char& c : p) {
      if (c == '\\') c = '/';
    }
    return p;
  }
};

// libtkstat.so from the program's folder, whatever name the caller asks for;
// as TkStat.dll, it does not count as loaded unless it bound libtkmon.so.
class FolderLoader final : public ModuleLoader {
 public:
  ModuleHandle Load(const char*) override {
    void* library = dlopen((ProgramFolder() / "libtkstat.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    return library != nullptr && dlopen("libtkmon.so", RTLD_NOW | RTLD_NOLOAD) ? library : nullptr;
  }
  std::string MissingFile(const char* f) override {
    return fs::exists(ProgramFolder() / "libtkstat.so") ? "libtkmon.so" : f;
  }
  EntryAddress Find(ModuleHandle module, const char* name) override {
    return reinterpret_cast<EntryAddress>(dlsym(module, name));
  }
};

class StdConsole final : public Console {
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

class FileHistory final : public HistoryStore {
 public:
  explicit FileHistory(Console& console) : console_(console) {}
  std::string UtcNow() override { return history::UtcNow(); }
  void Append(const UpdateRecord& record) override {
    std::error_code ec;
    fs::create_directories(StateFolder(), ec);
    const int fd = open(Location().c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    std::string why;
    if (fd < 0) {
      why = std::strerror(errno);
    } else {
      // Held while appending: another process's line must not land between
      // a short write and its undoing.
      flock(fd, LOCK_EX);
      Target target(fd);
      why = history::AppendLine(target, history::HistoryLine(record));
      close(fd);
    }
    if (!why.empty()) {
      console_.Err("tkstat: the update history could not be written to " + Location() + ": " + why +
                   "\n");
    }
  }
  HistoryRead Read(const std::function<void(std::string_view)>& piece, std::string* why) override {
    const std::string path = Location();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
      if (errno == ENOENT) return HistoryRead::kNoHistory;
      *why = "the update history " + path + " cannot be read: " + std::strerror(errno);
      return HistoryRead::kUnreadable;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      const bool folder = S_ISDIR(st.st_mode);
      close(fd);
      *why =
          "the update history " + path + (folder ? " is a folder, not a file" : " is not a file");
      return HistoryRead::kUnreadable;
    }
    std::vector<char> buffer(1 << 16);
    for (;;) {
      const ssize_t got = read(fd, buffer.data(), buffer.size());
      if (got == 0) break;
      if (got < 0) {
        if (errno == EINTR) continue;
        *why = "the update history " + path + " cannot be read: " + std::strerror(errno);
        close(fd);
        return HistoryRead::kUnreadable;
      }
      piece({buffer.data(), static_cast<std::size_t>(got)});
    }
    close(fd);
    return HistoryRead::kRead;
  }
  std::string Location() override { return (StateFolder() / "history.jsonl").string(); }

 private:
  class Target final : public history::AppendTarget {
   public:
    explicit Target(int fd) : fd_(fd) {}
    std::int64_t Size() override {
      struct stat st {};
      return Keep(fstat(fd_, &st) == 0 ? st.st_size : -1);
    }
    std::optional<char> ByteAt(std::int64_t offset) override {
      char c = 0;
      if (Keep(pread(fd_, &c, 1, offset)) != 1) return std::nullopt;
      return c;
    }
    std::int64_t WriteAtEnd(std::string_view bytes) override {
      std::size_t done = 0;
      while (done < bytes.size()) {
        const ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
          Keep(-1);
          return done > 0 ? static_cast<std::int64_t>(done) : -1;
        }
        done += static_cast<std::size_t>(n);
      }
      return static_cast<std::int64_t>(done);
    }
    bool Truncate(std::int64_t length) override { return Keep(ftruncate(fd_, length)) == 0; }
    std::string LastError() override { return std::strerror(error_ != 0 ? error_ : EIO); }

   private:
    template <typename T>
    T Keep(T result) {
      if (result < 0) error_ = errno;
      return result;
    }
    int fd_;
    int error_ = 0;
  };

  Console& console_;
};

// One update at a time on this machine: an exclusive lock on a file that
// every user can open.
class LockGuard final : public UpdateGuard {
 public:
  bool Acquire() override {
    const char* dir = std::getenv("TK_LOCK_DIR");
    const fs::path lock = fs::path(dir != nullptr ? dir : "/tmp") / "hrupdater-update.lock";
    const int fd = Open(lock);
    return fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;  // kept open until the process ends
  }

 private:
  // A lock needs no write access, so a file another user made (even one
  // made by an older tkstat under a strict umask) is opened for reading;
  // and one this process makes is left open to everybody whatever the
  // umask. O_CREAT is not asked for on a file that is there: in a sticky
  // folder the kernel may refuse it on another user's file.
  static int Open(const fs::path& lock) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      const int fd = open(lock.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd >= 0 || errno != ENOENT) return fd;
      const int made = open(lock.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (made >= 0) {
        fchmod(made, 0666);
        return made;
      }
      if (errno != EEXIST) return -1;  // another process made it meanwhile: open that one
    }
    return -1;
  }
};

}  // namespace

int main(int argc, char** argv) {
  StdConsole console;
  ConsoleWindow window(console);
  FileSpooler spooler;
  RealClock clock;
  FolderFiles files;
  FolderLoader loader;
  BoundTkStat api(loader);
  FileHistory history(console);
  LockGuard guard;
  Platform platform{spooler, files, clock, api, guard, history, window, &console};
  std::vector<Text> args;
  for (int i = 1; i < argc; ++i) args.push_back(FromUtf8(argv[i]));
  return cli::Run(args, platform, window);
}
