// tkstat built natively, for tests and for trying the verbs on a Linux
// machine: the library is libtkstat.so beside the program (with the
// emulated printer's libtkmon.so beside it), and the installed printers come
// from the file named by TK_PRINTERS (platform/posix/services.h).
#include <string>
#include <vector>

#include "cli/cli.h"
#include "platform/posix/services.h"
#include "state/text.h"

int main(int argc, char** argv) {
  using namespace updtool;
  posix::CatchInterrupts();
  posix::PosixConsole console;
  ConsoleWindow window(console);
  posix::PosixPlatform platform(
      window, &console, [&](const std::string& why) { console.Err("tkstat: " + why + "\n"); });

  std::vector<Text> args;
  for (int i = 1; i < argc; ++i) args.push_back(FromUtf8(argv[i]));
  return cli::Run(args, platform.platform(), window);
}
