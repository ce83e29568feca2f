// Load of TkStat.dll: bind the printer's language monitor, TKMON.DLL. The
// load fails without it, which callers rely on; a static import would let
// the loader look for it in the current folder too.
#include <windows.h>

#include "monitor_entry.h"
#include "win32/safe_load.h"

namespace {

constexpr const char* kMonitorLibrary = "TKMON.DLL";

// Set by DllMain, which refuses the load without it, so that it is set
// whenever an entry runs. Never released: the library talks through it until
// the process ends.
HMODULE monitorLibrary = nullptr;

}  // namespace

namespace tkstat {

MonitorIoControlFn BoundMonitorEntry() {
  return reinterpret_cast<MonitorIoControlFn>(
      reinterpret_cast<void*>(GetProcAddress(monitorLibrary, kMonitorEntryName)));
}

}  // namespace tkstat

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  // The one thing done under the loader lock: loading TKMON.DLL, safe here
  // because
  // - it comes by LoadLibraryEx restricted to the program's folder and
  //   System32 (LOAD_LIBRARY_SEARCH_APPLICATION_DIR | _SYSTEM32), never the
  //   current folder or PATH; only a system without those flags (Windows 7
  //   before KB2533623) gets the same file by full path from the same two
  //   folders instead;
  // - the loader lock is the thread's own and the loader re-enters it for a
  //   nested load; TkStat.dll takes no lock of its own here, starts no
  //   thread, waits on nothing, uses neither COM nor the registry, and loads
  //   nothing else;
  // - the entry is looked up and the library's state made at the first call
  //   of an entry (exports.cpp), outside the loader lock.
  // Nothing is undone at unload: the state goes with the module.
  monitorLibrary = tk::win32::LoadFromProgramOrSystemFolder(kMonitorLibrary);
  return monitorLibrary != nullptr ? TRUE : FALSE;
}
