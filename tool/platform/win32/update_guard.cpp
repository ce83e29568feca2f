#include "platform/win32/update_guard.h"

#include <windows.h>

#include <atomic>

namespace updtool::win32 {
namespace {

constexpr wchar_t kUpdateMutex[] = L"Global\\HrUpdater.Update";
std::atomic<bool> g_held{false};

}  // namespace

bool Win32UpdateGuard::Acquire() {
  // Never closed: the system releases it when the process ends, however
  // it ends.
  HANDLE mutex = CreateMutexW(nullptr, FALSE, kUpdateMutex);
  if (mutex == nullptr) return false;  // held by another user's process, which we may not open
  const DWORD waited = WaitForSingleObject(mutex, 0);
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    CloseHandle(mutex);
    return false;
  }
  g_held = true;
  return true;
}

bool Win32UpdateGuard::Held() {
  return g_held;
}

}  // namespace updtool::win32
