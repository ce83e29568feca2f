/*
 * POSIX services for the natively built tool. FileSpooler reads the printers file named by
 * TK_PRINTERS once, in its constructor, and hands out handles that are indexes into that list plus
 * one. PosixFiles reads the tool's backslash-joined paths as slash paths beside the program;
 * PosixLoader counts libtkstat.so as loaded only when libtkmon.so is loaded too. CatchInterrupts
 * installs OnInterrupt, which while the update guard is held only sets a flag that
 * PosixConsole::TakeInterrupt reads and clears, and otherwise ends the process with the signal's
 * default action.
 */
#include "platform/posix/services.h"

#include <dlfcn.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "platform/posix/update_guard.h"
#include "state/text.h"

namespace updtool::posix {
namespace {

namespace fs = std::filesystem;

fs::path ProgramFolder() {
  std::error_code ec;
  // /proc/self/exe names the running program; when it cannot be read, the current directory itself
  // is taken as the folder.
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path() : self.parent_path();
}

// The tool joins with "\"; here the separator is "/".
std::string Native(const Text& path) {
  std::string p = ToUtf8(path);
  for (char& c : p) {
    // Every backslash becomes a separator, including one inside a name.
    if (c == '\\') c = '/';
  }
  return p;
}

class PosixFile final : public ReadableFile {
 public:
  explicit PosixFile(std::unique_ptr<std::ifstream> in) : in_(std::move(in)) {}
  std::int64_t Length() override {
    // The read position is saved and restored, so Length can be called between reads.
    const auto at = in_->tellg();
    in_->seekg(0, std::ios::end);
    const auto end = in_->tellg();
    in_->seekg(at);
    return static_cast<std::int64_t>(end);
  }
  bool Read(std::span<std::uint8_t> into) override {
    in_->read(reinterpret_cast<char*>(into.data()), static_cast<std::streamsize>(into.size()));
    const auto got = static_cast<std::size_t>(in_->gcount());
    // On a short read the rest of `into` is zero-filled and false returned.
    std::fill(into.begin() + static_cast<std::ptrdiff_t>(got), into.end(), std::uint8_t{0});
    return got == into.size();
  }

 private:
  std::unique_ptr<std::ifstream> in_;
};

}  // namespace

FileSpooler::FileSpooler(std::function<void(const std::string&)> warn) : warn_(std::move(warn)) {
  const char* file = std::getenv("TK_PRINTERS");
  // The problem is kept, not reported: DeviceNames tells it at the first listing.
  if (file == nullptr) {
    problem_ = "TK_PRINTERS names no printers file";
    return;
  }
  std::ifstream in(file);
  if (!in) {
    problem_ = std::string("the printers file ") + file + " (TK_PRINTERS) cannot be read";
    return;
  }
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    Printer p;
    std::string attributes;
    // A line without a name and a port, each ended by a tab, is skipped.
    if (!std::getline(fields, p.name, '\t') || !std::getline(fields, p.port, '\t')) continue;
    std::getline(fields, attributes);
    // Hexadecimal: "800" gives 0x800; an empty or unparsable field gives 0.
    p.attributes = static_cast<std::uint32_t>(std::strtoul(attributes.c_str(), nullptr, 16));
    printers_.push_back(p);
  }
}

std::vector<Text> FileSpooler::DeviceNames() {
  if (!problem_.empty() && warn_) {
    warn_(problem_);
    // Cleared so the problem is told once.
    warn_ = nullptr;  // once
  }
  std::vector<Text> names;
  for (const Printer& p : printers_) names.push_back(FromUtf8(p.name));
  return names;
}

bool FileSpooler::OpenPrinter(const std::string& name, PrinterHandle* handle) {
  for (std::size_t i = 0; i < printers_.size(); ++i) {
    if (printers_[i].name == name) {
      *handle = i + 1;
      return true;
    }
  }
  return false;
}

std::uint32_t FileSpooler::Info5Size(PrinterHandle handle) {
  // For a port "usb0": 20 + 4 + 1 = 25.
  return static_cast<std::uint32_t>(20 + printers_[handle - 1].port.size() + 1);
}

bool FileSpooler::GetInfo5(PrinterHandle handle, std::uint32_t, PrinterInfo5* info) {
  info->portName = printers_[handle - 1].port;
  info->attributes = printers_[handle - 1].attributes;
  return true;
}

// Handles are indexes into the list, so there is nothing to release.
void FileSpooler::ClosePrinter(PrinterHandle) {}

std::string FileSpooler::ToHostCodePage(std::u16string_view text) {
  return ToUtf8(text);
}

Text FileSpooler::FromHostCodePage(std::string_view bytes) {
  return FromUtf8(bytes);
}

void PosixClock::Sleep(std::uint32_t ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::uint64_t PosixClock::NowMs() {
  // The steady clock never goes back, unlike wall time.
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

Text PosixFiles::ToolDirectory() {
  return FromUtf8(ProgramFolder().string());
}

PathKind PosixFiles::KindOf(const Text& path) {
  struct stat st {};
  // stat follows links: a link to a regular file counts as one.
  if (::stat(Native(path).c_str(), &st) != 0) return PathKind::kNothing;
  return S_ISREG(st.st_mode) ? PathKind::kRegularFile : PathKind::kOther;
}

std::unique_ptr<ReadableFile> PosixFiles::OpenForRead(const Text& path) {
  auto in = std::make_unique<std::ifstream>(Native(path), std::ios::binary);
  // A file that cannot be opened gives nullptr.
  if (!*in) return nullptr;
  return std::make_unique<PosixFile>(std::move(in));
}

// As TkStat.dll, libtkstat.so does not count as loaded unless it bound
// libtkmon.so (the module may refuse, and is then unloaded).
ModuleHandle PosixLoader::Load(const char*) {
  // The name asked for is ignored; the library's symbols stay local to it.
  void* library = dlopen((ProgramFolder() / "libtkstat.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  // RTLD_NOLOAD only asks whether libtkmon.so is already loaded; it never loads it.
  return library != nullptr && dlopen("libtkmon.so", RTLD_NOW | RTLD_NOLOAD) != nullptr ? library
                                                                                        : nullptr;
}

std::string PosixLoader::MissingFile(const char* fileName) {
  // When libtkstat.so is there, the file taken as missing is libtkmon.so.
  return fs::exists(ProgramFolder() / "libtkstat.so") ? "libtkmon.so" : fileName;
}

EntryAddress PosixLoader::Find(ModuleHandle module, const char* name) {
  return reinterpret_cast<EntryAddress>(dlsym(module, name));
}

void PosixConsole::Out(std::string_view text) {
  std::cout << text << std::flush;
}

void PosixConsole::Err(std::string_view text) {
  std::cerr << text << std::flush;
}

bool PosixConsole::ErrIsConsole() {
  return isatty(STDERR_FILENO) != 0;
}

std::optional<bool> PosixConsole::Confirm(std::string_view question) {
  // Without a terminal there is no answer, which is not a no.
  if (isatty(STDIN_FILENO) == 0) return std::nullopt;
  Err(question);
  std::string line;
  if (!std::getline(std::cin, line)) return std::nullopt;
  // Only an answer starting with y or Y is a yes; an empty line is a no.
  return !line.empty() && (line[0] == 'y' || line[0] == 'Y');
}

namespace {

// Written by the signal handler and read by TakeInterrupt.
volatile std::sig_atomic_t g_interrupted = 0;

void OnInterrupt(int signal) {
  if (PosixUpdateGuard::Held()) {
    // The update goes on; it stops only where TakeInterrupt is asked.
    g_interrupted = 1;
    return;
  }
  // The default action is restored and the signal raised again, so the process ends as if never
  // caught.
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

void CatchInterrupts() {
  struct sigaction action = {};
  action.sa_handler = OnInterrupt;
  // No SA_RESTART: a blocking call cut by one of these signals fails with EINTR, which the
  // history's write and read loops retry.
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool PosixConsole::TakeInterrupt() {
  if (g_interrupted == 0) return false;
  // Cleared, so each interrupt is reported once.
  g_interrupted = 0;
  return true;
}

}  // namespace updtool::posix
