// A console walk through the update with the built library: the status and
// firmware version, the switch to update mode, the firmware image, the wait
// while the printer rewrites its flash, and the two colour-data tables with
// their read-backs. Run beside TkStat.dll, the printer's monitor module and
// the three data files; here the monitor is the emulated HR70.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "module_loader.h"
#include "tkstat.h"

using namespace tkstat::testing;

namespace {

using PortFn = std::int32_t(TKSTAT_CALL*)(std::int32_t);
using TextFn = std::int32_t(TKSTAT_CALL*)(std::int32_t, char*);
using DataFn = std::int32_t(TKSTAT_CALL*)(std::int32_t, const void*, std::int32_t);

Module g_library = nullptr;
std::int32_t g_port = 0;

std::int32_t Call(const char* entry) { return Bind<PortFn>(g_library, entry)(g_port); }

// The reply text up to the count the library returned.
std::string Text(const char* entry) {
  std::string buf(4089, '\0');
  const std::int32_t n = Bind<TextFn>(g_library, entry)(g_port, buf.data());
  return n < 0 ? "(no reply)" : buf.substr(0, static_cast<std::size_t>(n));
}

std::int32_t Send(const char* entry, const std::string& bytes) {
  return Bind<DataFn>(g_library, entry)(g_port, bytes.data(),
                                        static_cast<std::int32_t>(bytes.size()));
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// Polls the status every `everyMs` until `done` holds, at most `limitMs`.
template <typename Done>
std::int32_t Poll(int everyMs, int limitMs, Done done) {
  std::int32_t status = TKSTAT_FAILURE;
  for (int waited = 0; waited < limitMs; waited += everyMs) {
    std::this_thread::sleep_for(std::chrono::milliseconds(everyMs));
    status = Call("RnGetStatus");
    std::printf("    status 0x%X\n", static_cast<unsigned>(status));
    if (done(status)) break;
  }
  return status;
}

}  // namespace

int main() {
  const std::string dir = ProgramDirectory();
  g_library = Open(dir + kLibraryFile);
  if (g_library == nullptr) {
    std::printf("%s does not load (is the monitor module %s beside it?)\n", kLibraryFile,
                kMonitorFile);
    return 1;
  }
  const TkWChar portName[] = {'U', 'S', 'B', '0', '0', '1', 0};
  g_port = Bind<std::int32_t(TKSTAT_CALL*)(const TkWChar*)>(g_library, "RnInitialize")(portName);
  std::printf("port USB001 registered as %d\n", g_port);
  const std::string before = Text("RnGetVersion");
  std::printf("status 0x%X, firmware \"%s\"\n", static_cast<unsigned>(Call("RnGetStatus")),
              before.c_str());
  if (before == "HR70  1.30") {
    std::printf("** Firmware is already written.**\n");
    return 0;
  }

  const std::string image = ReadFile(dir + "HR70_0130.S");
  std::printf("1. image HR70_0130.S: %zu bytes\n", image.size());
  std::printf("2. update mode requested\n");
  Call("RnSetFirmwUpdateMode");
  if (Poll(1000, 60000, [](std::int32_t s) { return s == TKSTAT_UPDATE_MODE_1; }) !=
      TKSTAT_UPDATE_MODE_1) {
    std::printf("   the printer did not enter the rewrite mode\n");
    return 1;
  }
  std::printf("3. firmware sent: %d\n", Send("RnSetFirmwDataWrite", image));
  std::printf("4. waiting while the printer writes its flash and restarts\n");
  Poll(2000, 600000, [](std::int32_t s) {
    return s == TKSTAT_READY || s == 0x10008 || s == 0x10010 || s == 0x20001;
  });
  std::printf("   firmware now \"%s\"\n", Text("RnGetVersion").c_str());

  std::printf("5. colour data\n");
  Call("RnSetColorDataClear");
  for (const char* name : {"HR70_300_0130.MTD", "HR70_600_0130.MTD"}) {
    const std::string version = std::string(name) + std::string(16, '\0');
    Bind<DataFn>(g_library, "RnSetColorDataVersion")(g_port, version.data(), 17);
    Send("RnSetColorDataWrite", ReadFile(dir + name));
    std::printf("   %s: version \"%s\", checksum \"%s\"\n", name,
                Text("RnGetColorDataVersion").c_str(), Text("RnGetColorDataChecksum").c_str());
  }
  std::printf("** Compleat **\n");
  return 0;
}
