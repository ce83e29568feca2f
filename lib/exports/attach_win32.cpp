// Load and unload of TkStat.dll: bind the printer's language monitor.
#include <windows.h>

#include "monitor_entry.h"
#include "win32/safe_load.h"

namespace {

constexpr const char* kMonitorLibrary = "TKMON.DLL";

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  switch (reason) {
    case DLL_PROCESS_ATTACH: {
      // The monitor comes from the application's folder or the system's only.
      HMODULE monitor = tk::win32::LoadFromProgramOrSystemFolder(kMonitorLibrary);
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
