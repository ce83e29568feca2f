/*
 * Implements the shared update history file: records are appended as JSON lines in the user's
 * local application data and read back in 64 KiB pieces. Append opens the file for reading and
 * writing, takes an exclusive lock on one byte far past the data so that appenders take turns, and
 * lets history::AppendLine work through a Win32AppendTarget, which wraps the handle and keeps the
 * last system error. Read tells a missing file (no history) from any other failure (unreadable,
 * with a reason).
 */
#include "platform/win32/history_file.h"

#include <shlobj.h>
#include <windows.h>

#include <vector>

#include "history/history.h"

namespace updtool::win32 {
namespace {

// A system error in words ("Access is denied"), its number when the
// system has none.
std::string ErrorText(DWORD error) {
  char* text = nullptr;
  // FORMAT_MESSAGE_ALLOCATE_BUFFER has the system allocate the text, hence the pointer-to-pointer
  // cast and the LocalFree below.
  const DWORD n = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string words = n > 0 && text != nullptr ? std::string(text, n) : std::string();
  LocalFree(text);
  // Trailing CR, LF, full stop and spaces are cut so the phrase fits after a colon: "Access is
  // denied.\r\n" becomes "Access is denied".
  while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == '.' ||
                            words.back() == ' ')) {
    words.pop_back();
  }
  return words.empty() ? "error " + std::to_string(error) : words;
}

std::string LastError() {
  return ErrorText(GetLastError());
}

// The history's folder and file; empty when the system names no folder.
std::wstring HistoryFolder() {
  PWSTR path = nullptr;
  std::wstring folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &path))) {
    folder = std::wstring(path) + L"\\HrUpdater";
  }
  CoTaskMemFree(path);
  return folder;
}

std::wstring HistoryPath() {
  const std::wstring folder = HistoryFolder();
  return folder.empty() ? folder : folder + L"\\history.jsonl";
}

std::string Utf8(const std::wstring& w) {
  return ToUtf8(std::u16string(w.begin(), w.end()));
}

}  // namespace

std::string Win32HistoryFile::UtcNow() {
  return history::UtcNow();
}

namespace {

// The open history file; the last error is the system's, in words.
class Win32AppendTarget final : public history::AppendTarget {
 public:
  explicit Win32AppendTarget(HANDLE file) : file_(file) {}
  std::int64_t Size() override {
    LARGE_INTEGER size{};
    // -1 stands for failure; Keep has stored the reason in error_.
    return Keep(GetFileSizeEx(file_, &size)) ? size.QuadPart : -1;
  }
  std::optional<char> ByteAt(std::int64_t offset) override {
    LARGE_INTEGER at{};
    at.QuadPart = offset;
    char c = 0;
    DWORD got = 0;
    // The pointer moves with every read and write, so each operation seeks to its own position
    // first.
    if (!Keep(SetFilePointerEx(file_, at, nullptr, FILE_BEGIN)) ||
        !Keep(ReadFile(file_, &c, 1, &got, nullptr)) || got != 1) {
      return std::nullopt;
    }
    return c;
  }
  std::int64_t WriteAtEnd(std::string_view bytes) override {
    LARGE_INTEGER zero{};
    if (!Keep(SetFilePointerEx(file_, zero, nullptr, FILE_END))) return -1;
    DWORD written = 0;
    const BOOL ok =
        Keep(WriteFile(file_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    // Nothing written on failure returns -1; a partial count is returned so the caller can undo
    // those bytes.
    if (!ok && written == 0) return -1;
    // A successful but short write sets no system error, so disk full is recorded for LastError.
    if (ok && written != bytes.size()) error_ = ERROR_DISK_FULL;
    return written;
  }
  bool Truncate(std::int64_t length) override {
    LARGE_INTEGER at{};
    at.QuadPart = length;
    return Keep(SetFilePointerEx(file_, at, nullptr, FILE_BEGIN)) && Keep(SetEndOfFile(file_));
  }
  std::string LastError() override { return ErrorText(error_); }

 private:
  // Records GetLastError only on failure, so a later success does not clear an earlier error.
  BOOL Keep(BOOL ok) {
    if (!ok) error_ = GetLastError();
    return ok;
  }
  HANDLE file_;
  DWORD error_ = 0;
};

// A byte far past any history's end, locked while a line is appended: the
// lock orders appenders without keeping readers from the file's bytes.
constexpr DWORD kAppendLockHigh = 0x7FFFFFFF;

}  // namespace

void Win32HistoryFile::Append(const UpdateRecord& record) {
  const std::wstring folder = HistoryFolder();
  if (folder.empty()) {
    onError_("the update history could not be written: no local application data folder");
    return;
  }
  CreateDirectoryW(folder.c_str(), nullptr);
  const std::wstring path = folder + L"\\history.jsonl";
  HANDLE file =
      CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    onError_("the update history could not be written to " + Utf8(path) + ": " + LastError());
    return;
  }
  OVERLAPPED lock{};
  lock.OffsetHigh = kAppendLockHigh;
  // OffsetHigh 0x7FFFFFFF with Offset 0 locks the byte at 0x7FFFFFFF shifted left by 32 bits. The
  // call waits for any other appender; if it fails, the append goes ahead unlocked.
  const bool locked = LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &lock) != 0;
  Win32AppendTarget target(file);
  const std::string why = history::AppendLine(target, history::HistoryLine(record));
  // Only a lock actually taken is released, and before the handle closes.
  if (locked) UnlockFileEx(file, 0, 1, 0, &lock);
  CloseHandle(file);
  // A non-empty reason from AppendLine is reported with the path.
  if (!why.empty()) {
    onError_("the update history could not be written to " + Utf8(path) + ": " + why);
  }
}

HistoryRead Win32HistoryFile::Read(const std::function<void(std::string_view)>& piece,
                                   std::string* why) {
  const std::wstring path = HistoryPath();
  const DWORD attributes = GetFileAttributesW(path.c_str());
  // A folder at the path is reported as unreadable with its own reason before any open is tried.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    *why = "the update history " + Utf8(path) + " is a folder, not a file";
    return HistoryRead::kUnreadable;
  }
  HANDLE file =
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD e = GetLastError();
    // A missing file or folder is not an error: there is no history yet, and why stays untouched.
    if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND) return HistoryRead::kNoHistory;
    *why = "the update history " + Utf8(path) + " cannot be read: " + ErrorText(e);
    return HistoryRead::kUnreadable;
  }
  std::vector<char> buffer(1 << 16);
  HistoryRead result = HistoryRead::kRead;
  for (;;) {
    DWORD got = 0;
    // A failed read ends as unreadable; pieces already handed to piece stay delivered.
    if (!ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
      *why = "the update history " + Utf8(path) + " cannot be read: " + ErrorText(GetLastError());
      result = HistoryRead::kUnreadable;
      break;
    }
    // Zero bytes read is the end of the file.
    if (got == 0) break;
    // The view is valid only during the call; the buffer is reused for the next read.
    piece({buffer.data(), got});
  }
  CloseHandle(file);
  return result;
}

std::string Win32HistoryFile::Location() {
  return Utf8(HistoryPath());
}

}  // namespace updtool::win32
