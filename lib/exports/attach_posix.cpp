// Load of libtkstat.so: bind the printer's language monitor module
// (libtkmon.so), looked for beside this library first.
#include <dlfcn.h>

#include <string>

#include "monitor_entry.h"

namespace {

constexpr const char* kMonitorModule = "libtkmon.so";

// Set at load; null when no monitor module was found. Never closed.
void* monitorModule = nullptr;

void* LoadMonitorModule() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&LoadMonitorModule), &info) != 0 &&
      info.dli_fname != nullptr) {
    std::string path = info.dli_fname;
    const auto slash = path.rfind('/');
    if (slash != std::string::npos) {
      path.replace(slash + 1, std::string::npos, kMonitorModule);
      if (void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return module;
    }
  }
  // Then the loader's own search (never the current directory unless the
  // environment names it).
  return dlopen(kMonitorModule, RTLD_NOW | RTLD_LOCAL);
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
