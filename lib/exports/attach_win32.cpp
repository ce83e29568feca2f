// Load and unload of TkStat.dll: bind the printer's language monitor.
#include <windows.h>

#include "monitor_entry.h"

namespace {

constexpr const char* kMonitorLibrary = "TKMON.DLL";

#ifndef LOAD_LIBRARY_SEARCH_DEFAULT_DIRS
#define LOAD_LIBRARY_SEARCH_DEFAULT_DIRS 0x00001000
#endif

// Loads from `dir` joined with the monitor's file name; null when it is not
// there or the path does not fit.
HMODULE LoadFromDirectory(const char* dir, DWORD dirLength) {
  char path[MAX_PATH];
  const DWORD nameLength = static_cast<DWORD>(lstrlenA(kMonitorLibrary));
  if (dirLength == 0 || dirLength + 1 + nameLength + 1 > MAX_PATH) return nullptr;
  CopyMemory(path, dir, dirLength);
  path[dirLength] = '\\';
  CopyMemory(path + dirLength + 1, kMonitorLibrary, nameLength + 1);
  return LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

// The monitor is taken from the application's directory or the system
// directories only: a TKMON.DLL planted in the current directory or on PATH
// must never load into a process that writes printer firmware.
HMODULE LoadMonitorLibrary() {
  HMODULE module = LoadLibraryExA(kMonitorLibrary, nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  if (module != nullptr || GetLastError() != ERROR_INVALID_PARAMETER) return module;

  // Systems without the search flags: name the two directories ourselves.
  char dir[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, dir, MAX_PATH);
  if (length > 0 && length < MAX_PATH) {
    while (length > 0 && dir[length - 1] != '\\' && dir[length - 1] != '/') --length;
    if (length > 0) module = LoadFromDirectory(dir, length - 1);
    if (module != nullptr) return module;
  }
  length = GetSystemDirectoryA(dir, MAX_PATH);
  if (length > 0 && length < MAX_PATH) module = LoadFromDirectory(dir, length);
  return module;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  switch (reason) {
    case DLL_PROCESS_ATTACH: {
      HMODULE monitor = LoadMonitorLibrary();
      if (monitor == nullptr) return FALSE;
      // Never released: the library talks through it until the process ends.
      auto entry = reinterpret_cast<tkstat::MonitorIoControlFn>(
          reinterpret_cast<void*>(GetProcAddress(monitor, tkstat::kMonitorEntryName)));
      tkstat::AttachMonitor(entry);
      return TRUE;
    }
    case DLL_PROCESS_DETACH:
      tkstat::DetachMonitor();
      return TRUE;
    default:
      return TRUE;
  }
}
