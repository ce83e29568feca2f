// An example exchange with the built library: register a port, ask for the
// status and the firmware version, and show every frame that went to the
// monitor and what the library made of the replies. The monitor here is the
// tests' scripted one, answering as an idle printer would.
#include <cstdint>
#include <cstdio>
#include <string>

#include "module_loader.h"
#include "tkstat.h"

using namespace tkstat::testing;

namespace {

std::string Visible(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    char buf[8];
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      std::snprintf(buf, sizeof buf, "<%02X>", c);
      out += buf;
    }
  }
  return out;
}

}  // namespace

int main() {
  const std::string dir = ProgramDirectory();
  Module monitor = Open(dir + kMonitorFile);
  Module library = Open(dir + kLibraryFile);
  if (monitor == nullptr || library == nullptr) {
    std::printf("cannot load %s or %s from %s\n", kLibraryFile, kMonitorFile, dir.c_str());
    return 1;
  }
  auto push =
      Bind<void (*)(std::int32_t, const char*, std::int32_t)>(monitor, "TestMonitor_PushReply");
  push(1, "000000020\r", 10);
  push(1, "00000011HR70  1.20\r", 19);

  const TkWChar port_name[] = {'U', 'S', 'B', '0', '0', '1', 0};
  const auto port =
      Bind<std::int32_t(TKSTAT_CALL*)(const TkWChar*)>(library, "RnInitialize")(port_name);
  std::printf("RnInitialize(\"USB001\") = %d\n", port);
  const auto status = Bind<std::int32_t(TKSTAT_CALL*)(std::int32_t)>(library, "RnGetStatus")(port);
  std::printf("RnGetStatus(%d) = 0x%X\n", port, static_cast<unsigned>(status));
  char text[4089] = {};
  const auto length =
      Bind<std::int32_t(TKSTAT_CALL*)(std::int32_t, char*)>(library, "RnGetVersion")(port, text);
  std::printf(
      "RnGetVersion(%d) = %d, text \"%s\"\n", port, length,
      Visible(std::string(text, length > 0 ? static_cast<std::size_t>(length) : 0)).c_str());

  const auto count = Bind<std::int32_t (*)()>(monitor, "TestMonitor_CallCount")();
  auto get = Bind<std::int32_t (*)(std::int32_t, char16_t*, std::uint32_t*, char*, std::int32_t)>(
      monitor, "TestMonitor_GetCall");
  std::printf("\nframes handed to MonitorIoControl:\n");
  for (std::int32_t i = 0; i < count; ++i) {
    char16_t port_units[64];
    std::uint32_t code = 0;
    char sent[256];
    const auto n = get(i, port_units, &code, sent, sizeof sent);
    std::printf("  code 0x%X, %d bytes: %s\n", code, n,
                Visible(std::string(sent, static_cast<std::size_t>(n))).c_str());
  }
  return status == TKSTAT_READY && length == 10 ? 0 : 1;
}
