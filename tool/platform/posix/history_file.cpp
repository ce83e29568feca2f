/*
 * Keeps the native tool's update history as history.jsonl in a state folder taken from
 * XDG_STATE_HOME or HOME. Append creates the folder, opens the file for appending, takes an
 * exclusive flock and hands a Target over the descriptor to history::AppendLine, which measures,
 * inspects, writes and truncates through it. Any failure text goes to onError_; nothing is thrown.
 * Read hands the file to its caller in pieces of up to 64 KiB and tells a missing history apart
 * from one that cannot be read.
 */
#include "platform/posix/history_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "history/history.h"

namespace updtool::posix {
namespace {

namespace fs = std::filesystem;

fs::path StateFolder() {
  // An empty XDG_STATE_HOME counts as unset.
  if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg != nullptr && *xdg != '\0') {
    return fs::path(xdg) / "hrupdater";
  }
  const char* home = std::getenv("HOME");
  // Without HOME the folder is relative to the current directory.
  return fs::path(home != nullptr ? home : ".") / ".local" / "state" / "hrupdater";
}

// The open history file, for the append that undoes itself when cut short.
class Target final : public history::AppendTarget {
 public:
  explicit Target(int fd) : fd_(fd) {}
  std::int64_t Size() override {
    struct stat st {};
    // Keep stores errno for a negative result, so LastError can name why this call failed.
    return Keep(fstat(fd_, &st) == 0 ? st.st_size : -1);
  }
  std::optional<char> ByteAt(std::int64_t offset) override {
    char c = 0;
    // pread reads at the offset without moving the file position.
    if (Keep(pread(fd_, &c, 1, offset)) != 1) return std::nullopt;
    return c;
  }
  std::int64_t WriteAtEnd(std::string_view bytes) override {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
      // A write interrupted by a signal is retried.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        Keep(-1);
        // The count written so far is returned so that AppendLine can cut the file back; -1 only
        // when nothing was written.
        return done > 0 ? static_cast<std::int64_t>(done) : -1;
      }
      done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
  }
  bool Truncate(std::int64_t length) override { return Keep(ftruncate(fd_, length)) == 0; }
  // EIO's text stands in when no failure was recorded.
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

}  // namespace

std::string PosixHistoryFile::UtcNow() {
  return history::UtcNow();
}

void PosixHistoryFile::Append(const UpdateRecord& record) {
  std::error_code ec;
  // Errors here are ignored; a folder that still does not exist makes the open below fail and
  // report.
  fs::create_directories(StateFolder(), ec);
  // O_APPEND puts each write at the file's end whatever the position.
  const int fd = open(Location().c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  std::string why;
  if (fd < 0) {
    why = std::strerror(errno);
  } else {
    // Held while appending: another process's line must not land between a
    // short write and its undoing.
    flock(fd, LOCK_EX);
    Target target(fd);
    why = history::AppendLine(target, history::HistoryLine(record));
    // Closing the descriptor also releases the lock.
    close(fd);
  }
  if (!why.empty()) {
    onError_("the update history could not be written to " + Location() + ": " + why);
  }
}

HistoryRead PosixHistoryFile::Read(const std::function<void(std::string_view)>& piece,
                                   std::string* why) {
  const std::string path = Location();
  // O_NONBLOCK keeps the open from waiting on something like a pipe; fstat below then rejects
  // anything but a regular file.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    // A history that does not exist yet is not an error.
    if (errno == ENOENT) return HistoryRead::kNoHistory;
    *why = "the update history " + path + " cannot be read: " + std::strerror(errno);
    return HistoryRead::kUnreadable;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    // When fstat itself failed, st stays zeroed and the message says "is not a file".
    const bool folder = S_ISDIR(st.st_mode);
    close(fd);
    *why = "the update history " + path + (folder ? " is a folder, not a file" : " is not a file");
    return HistoryRead::kUnreadable;
  }
  // Only one piece is held at a time; lines that cross pieces are joined by the caller's reader.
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
    // Each piece is handed over as soon as it is read, before the next read reuses the buffer.
    piece({buffer.data(), static_cast<std::size_t>(got)});
  }
  close(fd);
  return HistoryRead::kRead;
}

std::string PosixHistoryFile::Location() {
  return (StateFolder() / "history.jsonl").string();
}

}  // namespace updtool::posix
