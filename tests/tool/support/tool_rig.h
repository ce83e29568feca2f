// A whole tool without a window: Form1's logic over the fakes, with the
// library seam of the caller's choosing.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fake_spooler.h"
#include "fake_tkstat.h"
#include "fake_window.h"
#include "native/direct_tkstat.h"
#include "recording_event_log.h"
#include "shell/form1.h"
#include "sim/emulated_printer.h"
#include "sim/srecord.h"
#include "state/sha256.h"
#include "temp_files.h"
#include "virtual_clock.h"
#include "window/layout.h"

namespace updtool::testing {

struct ToolRig {
  explicit ToolRig(TkStatApi& api, ToolConstants constants = {})
      : ctx{window, spooler, clock, files, api, state, std::move(constants)}, form(ctx) {
    ctx.events = &events;
    window.Connect(&form);
  }

  const UpdateModel& Model() const { return form.Model(); }
  // Clicks from the window's event loop; only an enabled button reaches the
  // logic.
  void PressStart() { window.Press(ButtonElement(Button::kStart)); }
  void PressEnd() { window.Press(ButtonElement(Button::kEnd)); }
  // At the first refresh at which `when` holds for the model, clicks
  // `button` or, with nullopt, gives the close command; once.
  void AtRefresh(std::function<bool(const UpdateModel&)> when, std::optional<Button> button) {
    window.AtRefresh([this, when = std::move(when)](const FakeWindow&) { return when(Model()); },
                     button ? std::optional(ButtonElement(*button)) : std::nullopt);
  }

  FakeWindow window;
  FakeSpooler spooler;
  VirtualClock clock;
  TempFiles files;
  ToolState state;
  RecordingEventLog events;
  ToolContext ctx;
  Form1 form;
};

inline StepState StateOf(const UpdateModel& m, Step step) {
  return m.steps[static_cast<std::size_t>(step)];
}

// What carries a check mark, in the window's order: "firmware", "table 1",
// "table 2" for the rows done, then the name of each step done.
inline std::vector<std::string> Marked(const UpdateModel& m) {
  static constexpr const char* kSteps[] = {"prepare", "rewrite mode", "transmit", "flash write",
                                           "colour data"};
  static_assert(std::size(kSteps) == kStepCount);
  std::vector<std::string> marked;
  if (m.firmware.done) marked.emplace_back("firmware");
  if (m.tables[0].done) marked.emplace_back("table 1");
  if (m.tables[1].done) marked.emplace_back("table 2");
  for (std::size_t i = 0; i < kStepCount; ++i) {
    if (m.steps[i] == StepState::kDone) marked.emplace_back(kSteps[i]);
  }
  return marked;
}

// Every command the printer was sent is one it knows and takes, and every
// state or transcript write it made was stored.
inline void ExpectPrinterTookEverything(const sim::EmulatedPrinter& printer) {
  std::string lines;
  for (const std::string& line : printer.Unexpected()) lines += "\n  " + line;
  EXPECT_TRUE(printer.Unexpected().empty())
      << "the printer was sent what it does not take:" << lines;
  EXPECT_EQ(printer.SinkErrors(), 0u) << printer.LastSinkError();
}

// The tool against the library core and an emulated printer whose time is
// the tool's virtual clock. A test that uses one fails when the printer
// was sent anything it does not take.
struct EmulatedTool {
  explicit EmulatedTool(sim::Scenario scenario = {}, ToolConstants constants = {})
      : printer(std::move(scenario), [this] { return rig.clock.now; }),
        api(printer),
        rig(api, std::move(constants)) {}
  ~EmulatedTool() { ExpectPrinterTookEverything(printer); }
  EmulatedTool(const EmulatedTool&) = delete;
  EmulatedTool& operator=(const EmulatedTool&) = delete;

  sim::EmulatedPrinter printer;
  DirectTkStat api;
  ToolRig rig;
};

// A firmware image of sound S-records: a header record that carries
// `version`, data records, and a termination record. With a `size` that
// leaves room for them (at least 54 bytes here) the image is exactly that
// long; otherwise it is the shortest such image.
inline std::string FirmwareImage(const std::string& version, std::size_t size = 0) {
  std::string image = sim::SRecord('0', 0, 2, version);
  const std::string end = sim::SRecord('9', 0, 2, "");
  // An S1 record of d data bytes takes 12 + 2d characters with CR LF, one
  // fewer with LF alone, so that the last one can take up any length left.
  const auto left = [&] {
    const std::size_t used = image.size() + end.size();
    return size > used ? size - used : 0;
  };
  const auto record = [&](std::size_t length) {
    const std::size_t data = (length - 11) / 2;
    std::string line = sim::SRecord('1', static_cast<std::uint32_t>(image.size() & 0xFFFF), 2,
                                    std::string(data, static_cast<char>(image.size())));
    if (length % 2 == 1) line.erase(line.size() - 2, 1);  // LF alone
    image += line;
  };
  while (left() >= 44 + 11) record(44);
  record(left() >= 11 ? left() : 44);
  return image + end;
}

// Colour data of `size` bytes whose table checksum reads `checksum` (four
// hex digits): its last two bytes are chosen to make it so.
inline std::string ColourData(std::size_t size, std::uint16_t checksum) {
  std::string data;
  for (std::size_t i = 0; data.size() + 2 < size; ++i) data += static_cast<char>(i * 7 + 3);
  return sim::WithTableChecksum(std::move(data), checksum);
}

// The three data files of an update, small, with the version and checksums
// the tool expects.
struct SampleFiles {
  std::string firmware = FirmwareImage("HR70  1.30", 2000);
  std::string mtd300 = ColourData(400, 0xFC36);
  std::string mtd600 = ColourData(600, 0x8D66);
};

// The tool takes the data files now in its folder as its release's: their
// digests become the constants' (a file that is not there gets none).
inline void TakeDigests(ToolConstants& constants, TempFiles& files) {
  const auto digest = [&](const char* name) {
    const std::optional<std::string> bytes = files.ReadBack(name);
    if (!bytes) return std::string();
    return Sha256Hex({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()});
  };
  constants.digests = {digest("HR70_0130.S"), digest("HR70_300_0130.MTD"),
                       digest("HR70_600_0130.MTD")};
}

// Writes the three data files into the tool's folder.
inline void WriteFiles(TempFiles& files, const SampleFiles& f) {
  files.Write("HR70_0130.S", f.firmware);
  files.Write("HR70_300_0130.MTD", f.mtd300);
  files.Write("HR70_600_0130.MTD", f.mtd600);
}

// One usable printer on USB001 and the data files in the tool's folder,
// taken as the release's.
inline void Install(EmulatedTool& t, const SampleFiles& f = {}) {
  t.rig.spooler.printers = {Usable("HR70", "USB001")};
  WriteFiles(t.rig.files, f);
  TakeDigests(t.rig.ctx.constants, t.rig.files);
}

}  // namespace updtool::testing
