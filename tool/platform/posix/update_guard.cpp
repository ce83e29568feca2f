#include "platform/posix/update_guard.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace updtool::posix {
namespace {

namespace fs = std::filesystem;

std::atomic<bool> g_held{false};
static_assert(std::atomic<bool>::is_always_lock_free, "read from a signal handler");

// A lock needs no write access, so a file another user made (even one made
// by an older tkstat under a strict umask) is opened for reading; and one
// this process makes is left open to everybody whatever the umask. O_CREAT
// is not asked for on a file that is there: in a sticky folder the kernel
// may refuse it on another user's file.
int OpenLockFile(const fs::path& lock) {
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

}  // namespace

bool PosixUpdateGuard::Acquire() {
  const char* dir = std::getenv("TK_LOCK_DIR");
  const fs::path lock = fs::path(dir != nullptr ? dir : "/tmp") / "hrupdater-update.lock";
  const int fd = OpenLockFile(lock);
  // Kept open until the process ends.
  const bool acquired = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
  if (acquired) g_held = true;
  return acquired;
}

bool PosixUpdateGuard::Held() {
  return g_held;
}

}  // namespace updtool::posix
