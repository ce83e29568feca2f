// The tool's reading of printer replies (status, version, checksum, serial,
// print position) through its whole logic: start-up, START with both
// transfers and, for an HR30 target, the gate and the carry-over, with the
// library core over a monitor that answers from the fuzzer's input.
//
// The window and files here are the leanest that the logic can run against:
// no logs, no script, nothing allocated that the logic does not ask for.
// They serve every input and are reset after each run; the tests' spooler
// and clock, which log, are made for each run. Either way what a run
// allocates is freed within it (libFuzzer takes more allocations than frees
// in a run for a possible leak and runs the input again). What the window
// of a healthy tool never sees traps.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "fake_spooler.h"
#include "fuzz_monitor.h"
#include "native/direct_tkstat.h"
#include "shell/form1.h"
#include "state/sha256.h"
#include "state/window.h"
#include "transfer/firmware_transfer.h"
#include "virtual_clock.h"

namespace {

using updtool::Text;

class FuzzWindow final : public updtool::Window {
 public:
  FuzzWindow() { Reset(); }

  void Reset() {
    events_ = nullptr;
    ended_ = false;
    endOffered_ = false;
    message_ = updtool::MessageKind::kNone;
    buttons_ = {};
  }
  void Connect(updtool::Form1Events* events) { events_ = events; }
  bool Enabled(updtool::Button b) const {
    return b == updtool::Button::kStart ? buttons_.start : buttons_.end;
  }
  void Press(updtool::Button button) {
    if (Enabled(button)) events_->Click(button);
  }

  void ShowTitle(const Text&) override { Use(); }
  void ShowStep(updtool::Step, updtool::StepState) override { Use(); }
  void ShowFirmwareRow(const updtool::FirmwareRow&) override { Use(); }
  void ShowTableRow(updtool::ColorTable, const updtool::TableRow&) override { Use(); }
  void ShowMessage(updtool::MessageKind message) override {
    Use();
    message_ = message;
  }
  void ShowButton(updtool::Button button, bool enabled) override {
    Use();
    (button == updtool::Button::kStart ? buttons_.start : buttons_.end) = enabled;
  }
  void ShowProgress(std::int32_t value) override {
    Use();
    if (value < 0 || value > 100) __builtin_trap();
  }
  void ShowCourse(updtool::UpdateCourse) override { Use(); }
  updtool::MessageAnswer Ask(const Text&, updtool::MessageButtons buttons) override {
    Use();
    // The only such box says that no printer was found; this spooler always
    // has one.
    if (buttons == updtool::MessageButtons::kAbortRetryIgnore) __builtin_trap();
    // Asked whether to go back to older firmware: yes, so that the update runs.
    if (buttons == updtool::MessageButtons::kYesNo) return updtool::MessageAnswer::kYes;
    return updtool::MessageAnswer::kOk;
  }
  // The dialog shows only with several usable printers; there is one.
  std::optional<std::size_t> ChoosePrinter(std::span<const Text>) override { __builtin_trap(); }
  // A technician presses END once the tool offers it after giving up on the
  // printer's restart (once: the logic ends the program there).
  void Refresh() override {
    Use();
    if (endOffered_ || !buttons_.end) return;
    if (message_ != updtool::MessageKind::kNoRestart) return;
    endOffered_ = true;
    events_->Click(updtool::Button::kEnd);
  }
  void EndProgram() override {
    Use();
    ended_ = true;
  }

 private:
  // Nothing may touch the window once the program has ended.
  void Use() const {
    if (ended_) __builtin_trap();
  }

  updtool::MessageKind message_ = updtool::MessageKind::kNone;
  updtool::ButtonStates buttons_;
  updtool::Form1Events* events_ = nullptr;
  bool ended_ = false;
  bool endOffered_ = false;
};

// Data files kept in memory: small, so that every input runs quickly.
class MemoryFiles final : public updtool::Files {
 public:
  Text ToolDirectory() override { return u"C:\\tool"; }
  std::unique_ptr<updtool::ReadableFile> OpenForRead(const Text& path) override {
    for (const auto& [name, bytes] : kFiles) {
      if (path == name) return std::make_unique<File>(bytes);
    }
    return nullptr;
  }

 private:
  struct File final : updtool::ReadableFile {
    explicit File(std::string_view b) : bytes(b) {}
    std::string_view bytes;
    std::size_t at = 0;
    std::int64_t Length() override { return static_cast<std::int64_t>(bytes.size()); }
    bool Read(std::span<std::uint8_t> into) override {
      const std::size_t n = std::min(into.size(), bytes.size() - at);
      std::copy_n(bytes.data() + at, n, reinterpret_cast<char*>(into.data()));
      at += n;
      return n == into.size();
    }
  };

 public:
  // The files, the firmware image first, then the two tables.
  static constexpr std::pair<std::u16string_view, std::string_view> kFiles[] = {
      {u"C:\\tool\\HR70_0130.S",
       "S00D0000485237302020312E3330EF\r\n"
       "S1130000000102030405060708090A0B0C0D0E0F74\r\n"
       "S9030000FC\r\n"},
      {u"C:\\tool\\HR70_300_0130.MTD", "table 300"},
      {u"C:\\tool\\HR70_600_0130.MTD", "table 600 data"},
  };
};

// The files above are the release's.
updtool::ReleaseDigests MemoryRelease() {
  const auto digest = [](std::string_view bytes) {
    return updtool::Sha256Hex({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  };
  const auto& f = MemoryFiles::kFiles;
  return {digest(f[0].second), digest(f[1].second), digest(f[2].second)};
}

struct Rig {
  Rig() {
    hr70.digests = MemoryRelease();
    hr30 = hr70;
    hr30.targetModel = u"HR30";
  }
  FuzzWindow window;
  MemoryFiles files;
  updtool::ToolConstants hr70;
  updtool::ToolConstants hr30;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Rig rig;
  fuzzing::Input in(data, size);
  const bool hr30 = (in.Byte() & 1) != 0;
  fuzzing::FuzzMonitor monitor(in);
  updtool::DirectTkStat api(monitor);
  // One usable printer, so that the printer dialog never shows.
  updtool::testing::FakeSpooler spooler;
  spooler.printers = {updtool::testing::Usable("HR", "USB001")};
  updtool::testing::VirtualClock clock;
  updtool::ToolState state;
  updtool::ToolContext ctx{
      rig.window, spooler, clock, rig.files, api, state, hr30 ? rig.hr30 : rig.hr70};
  updtool::Form1 form(ctx);
  rig.window.Connect(&form);

  form.Load();
  if (!form.Ended()) rig.window.Press(updtool::Button::kStart);
  // No run outlasts the tool's bounds.
  if (clock.now > 15ull * 60 * 1000) __builtin_trap();

  rig.window.Reset();
  return 0;
}
