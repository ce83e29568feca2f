// Load of libtkstat.so: bind the printer's language monitor module
// (libtkmon.so), looked for beside this library first. A module that
// refuses through MonitorAttach is unloaded and counts as missing, as a
// TKMON.DLL whose DllMain fails does on Windows.
#include <dlfcn.h>

#include <string>

#include "monitor_entry.h"

namespace {

constexpr const char* kMonitorModule = "libtkmon.so";

// Set at load; null when no monitor module was found. Never closed.
void* monitorModule = nullptr;

// The module, or null when it refuses to attach.
void* Attached(void* module) {
  const auto attach = reinterpret_cast<MonitorAttachFn>(dlsym(module, "MonitorAttach"));
  if (attach == nullptr || attach() != 0) return module;
  dlclose(module);
  return nullptr;
}

void* LoadMonitorModule() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&LoadMonitorModule), &info) != 0 &&
      info.dli_fname != nullptr) {
    std::string path = info.dli_fname;
    const auto slash = path.rfind('/');
    if (slash != std::string::npos) {
      path.replace(slash + 1, std::string::npos, kMonitorModule);
      // One beside the library that refuses is not passed over for another.
      if (void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return Attached(module);
    }
  }
  // Then the loader's own search (never the current directory unless the
  // environment names it).
  void* module = dlopen(kMonitorModule, RTLD_NOW | RTLD_LOCAL);
  return module != nullptr ? Attached(module) : nullptr;
}

// An ELF library cannot refuse its own load from a constructor; without the
// monitor module it stays loaded and every exchange fails.
__attribute__((constructor)) void OnLoad() {
  monitorModule = LoadMonitorModule();
}

}  // namespace

namespace tkstat {

MonitorIoControlFn BoundMonitorEntry() {
  return monitorModule != nullptr
             ? reinterpret_cast<MonitorIoControlFn>(dlsym(monitorModule, kMonitorEntryName))
             : nullptr;
}

}  // namespace tkstat
