// A whole tool without a window: Form1's logic over the fakes, with the
// library seam of the caller's choosing.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "fake_spooler.h"
#include "fake_tkstat.h"
#include "fake_window.h"
#include "native/direct_tkstat.h"
#include "shell/form1.h"
#include "sim/emulated_printer.h"
#include "sim/srecord.h"
#include "temp_files.h"
#include "virtual_clock.h"

namespace updtool::testing {

struct ToolRig {
  explicit ToolRig(TkStatApi& api, ToolConstants constants = {})
      : ctx{window, spooler, clock, files, api, state, std::move(constants)}, form(ctx) {
    window.Connect(&form);
  }

  FakeWindow window;
  FakeSpooler spooler;
  VirtualClock clock;
  TempFiles files;
  ToolState state;
  ToolContext ctx;
  Form1 form;
};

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

// A firmware image whose header record carries `version`, padded with data
// records to at least `size` bytes.
inline std::string FirmwareImage(const std::string& version, std::size_t size = 0) {
  std::string image = sim::SRecord('0', 0, 2, version);
  for (std::uint32_t a = 0; image.size() < size; a += 16) {
    image += sim::SRecord('3', 0x100000u + a, 4, std::string(16, static_cast<char>(a)));
  }
  return image;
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

// One usable printer on USB001 and the data files in the tool's folder.
inline void Install(EmulatedTool& t, const SampleFiles& f = {}) {
  t.rig.spooler.printers = {Usable("HR70", "USB001")};
  t.rig.files.Write("HR70_0130.S", f.firmware);
  t.rig.files.Write("HR70_300_0130.MTD", f.mtd300);
  t.rig.files.Write("HR70_600_0130.MTD", f.mtd600);
}

}  // namespace updtool::testing
