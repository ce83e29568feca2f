// The tool's reading of printer replies (status, version, checksum, serial,
// print position) through its whole logic: start-up, START with both
// transfers and, for an HR30 target, the gate and the carry-over, with the
// library core over a monitor that answers from the fuzzer's input.
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>

#include "fake_spooler.h"
#include "fake_window.h"
#include "fuzz_monitor.h"
#include "native/direct_tkstat.h"
#include "shell/form1.h"
#include "state/text.h"
#include "transfer/firmware_transfer.h"
#include "virtual_clock.h"

namespace {

using updtool::Element;

// Data files kept in memory: small, so that every input runs quickly.
class MemoryFiles final : public updtool::Files {
 public:
  updtool::Text ToolDirectory() override { return u"C:\\tool"; }
  std::unique_ptr<updtool::ReadableFile> OpenForRead(const updtool::Text& path) override {
    const auto it = files.find(updtool::Narrow(path));
    if (it == files.end()) return nullptr;
    struct File final : updtool::ReadableFile {
      std::string bytes;
      std::size_t at = 0;
      std::int64_t Length() override { return static_cast<std::int64_t>(bytes.size()); }
      bool Read(std::span<std::uint8_t> into) override {
        const std::size_t n = std::min(into.size(), bytes.size() - at);
        std::copy_n(bytes.data() + at, n, reinterpret_cast<char*>(into.data()));
        at += n;
        return n == into.size();
      }
    };
    auto f = std::make_unique<File>();
    f->bytes = it->second;
    return f;
  }
  std::map<std::string, std::string> files;
};

// The window, the clock and the data files serve every input. The window
// and the clock are reset after each run, so that what a run allocates is
// freed within it (libFuzzer takes more allocations than frees in a run for
// a possible leak and runs the input again) and their logs keep their
// storage.
struct Rig {
  Rig() {
    files.files["C:\\tool\\HR70_0130.S"] = "S00D0000485237302020312E3330EF\r\n";
    files.files["C:\\tool\\HR70_300_0130.MTD"] = "table 300";
    files.files["C:\\tool\\HR70_600_0130.MTD"] = "table 600 data";
  }
  updtool::testing::FakeWindow window;
  updtool::testing::VirtualClock clock;
  MemoryFiles files;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Rig rig;
  updtool::testing::FakeWindow& window = rig.window;
  updtool::testing::VirtualClock& clock = rig.clock;
  fuzzing::Input in(data, size);
  const bool hr30 = (in.Byte() & 1) != 0;
  fuzzing::FuzzMonitor monitor(in);
  updtool::DirectTkStat api(monitor);
  updtool::testing::FakeSpooler spooler;
  spooler.printers = {updtool::testing::Usable("HR", "USB001")};
  updtool::ToolState state;
  updtool::ToolConstants constants;
  if (hr30) constants.targetModel = u"HR30";
  updtool::ToolContext ctx{window, spooler, clock, rig.files, api, state, constants};
  updtool::Form1 form(ctx);
  window.Connect(&form);
  // A technician presses END once the tool offers it after giving up on the
  // printer's restart. The window is asked at every poll of the restart, so
  // the message is made a Text once: comparing with the bare array measured
  // its length each time.
  static const updtool::Text noRestart = updtool::kNoRestartMessage;
  window.AtRefresh(
      [](const updtool::testing::FakeWindow& w) {
        return w[Element::Command2].enabled && w[Element::Text5].caption == noRestart;
      },
      Element::Command2);

  form.Load();
  if (!form.Ended() && window[Element::Command1].enabled) window.Press(Element::Command1);
  // No run outlasts the tool's bounds.
  if (clock.now > 15ull * 60 * 1000) __builtin_trap();

  window.Reset();
  clock.now = 0;
  clock.waits.clear();
  return 0;
}
