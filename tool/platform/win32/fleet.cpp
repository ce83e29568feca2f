/*
 * Implements the machine-wide update guard and the update history file: a named global mutex taken
 * for the rest of the process, and a JSON-lines file in the local application data folder. Append
 * reopens the file for each record and writes the line with one append; ReadAll returns the whole
 * file; Location gives the same path as text. Failures to write go to onError_ and never stop the
 * caller.
 */
#include "platform/win32/fleet.h"

#include <shlobj.h>
#include <windows.h>

#include <atomic>

#include "history/history.h"

namespace updtool::win32 {
namespace {

constexpr wchar_t kUpdateMutex[] = L"Global\\HrUpdater.Update";
// Set only once Acquire holds the mutex; Held reads it, possibly from another thread, hence
// atomic.
std::atomic<bool> g_held{false};

std::string LastError() {
  return "error " + std::to_string(GetLastError());
}

// The history's folder and file; empty when the system names no folder.
std::wstring HistoryFolder() {
  PWSTR path = nullptr;
  std::wstring folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &path))) {
    folder = std::wstring(path) + L"\\HrUpdater";
  }
  // Freed whether or not the call succeeded, as SHGetKnownFolderPath requires.
  CoTaskMemFree(path);
  return folder;
}

std::wstring HistoryPath() {
  const std::wstring folder = HistoryFolder();
  // An empty folder gives an empty path, not a bare file name.
  return folder.empty() ? folder : folder + L"\\history.jsonl";
}

std::string Utf8(const std::wstring& w) {
  return history::ToUtf8(std::u16string(w.begin(), w.end()));
}

}  // namespace

bool Win32MachineGuard::Acquire() {
  // Never closed: the system releases it when the process ends, however
  // it ends.
  HANDLE mutex = CreateMutexW(nullptr, FALSE, kUpdateMutex);
  if (mutex == nullptr) return false;  // held by another user's process, which we may not open
  // A zero timeout tries the guard without waiting; WAIT_ABANDONED means a process ended holding
  // it, and ownership passes here, so it counts as taken.
  const DWORD waited = WaitForSingleObject(mutex, 0);
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    CloseHandle(mutex);
    return false;
  }
  g_held = true;
  return true;
}

bool Win32MachineGuard::Held() {
  return g_held;
}

std::string Win32HistoryFile::UtcNow() {
  return history::UtcNow();
}

void Win32HistoryFile::Append(const UpdateRecord& record) {
  const std::wstring folder = HistoryFolder();
  if (folder.empty()) {
    onError_("the update history could not be written: no local application data folder");
    return;
  }
  // An existing folder makes this fail harmlessly; CreateFileW below reports any real problem.
  CreateDirectoryW(folder.c_str(), nullptr);
  const std::wstring path = folder + L"\\history.jsonl";
  // Appending only: every write lands at the end, whole, even with another
  // program appending at the same time.
  HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    onError_("the update history could not be written to " + Utf8(path) + ": " + LastError());
    return;
  }
  const std::string line = history::HistoryLine(record);
  DWORD written = 0;
  const BOOL ok = WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  if (!ok || written != line.size()) {
    onError_("the update history could not be written to " + Utf8(path) + ": " + LastError());
  }
  CloseHandle(file);
}

std::optional<std::string> Win32HistoryFile::ReadAll(std::string* why) {
  const std::wstring path = HistoryPath();
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD e = GetLastError();
    // A missing file or folder means no history yet: nullopt with why untouched.
    if (e != ERROR_FILE_NOT_FOUND && e != ERROR_PATH_NOT_FOUND) {
      *why = "the update history " + Utf8(path) + " could not be read: error " + std::to_string(e);
    }
    return std::nullopt;
  }
  std::string content;
  char buffer[65536];
  DWORD got = 0;
  // Stops at end of file (got == 0) or at a failed read, returning what was read so far.
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
    content.append(buffer, got);
  CloseHandle(file);
  return content;
}

std::string Win32HistoryFile::Location() {
  return Utf8(HistoryPath());
}

}  // namespace updtool::win32
