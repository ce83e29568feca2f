// The built library against the emulated printer's monitor module, both
// bound at run time (TkStat.dll and TKMON.DLL under wine, libtkstat.so and
// libtkmon.so natively): every read command gives the emulator's values,
// and the writes change its state.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "module_loader.h"
#include "sim/tkemu.h"
#include "tkmon.h"
#include "tkstat.h"

namespace {

using namespace tkstat::testing;

using PortFn = std::int32_t(TKSTAT_CALL*)(std::int32_t);
using TextFn = std::int32_t(TKSTAT_CALL*)(std::int32_t, char*);
using DataFn = std::int32_t(TKSTAT_CALL*)(std::int32_t, const void*, std::int32_t);
using ValueFn = std::int32_t(TKSTAT_CALL*)(std::int32_t, std::int32_t);

constexpr const char* kScenario =
    "firmware_version = HR70  1.20\n"
    "serial = HR7075000999\n"
    "sensor = SENSOR 2\n"
    "media = MD6x8\n"
    "media_lot = LOT12345678901234567\n"
    "pqty = 11\n"
    "resolution_h = 300\n"
    "resolution_v = 600\n"
    "free_buffer = 4096\n"
    "media_qty = 75\n"
    "media_id_set = 3\n"
    "counter_life = 1001\n"
    "counter_a = 1002\n"
    "counter_b = 1003\n"
    "counter_matte = 1004\n"
    "counter_m = 1005\n"
    "counter_p = 1006\n"
    "print_pos_adjust = 12\n"
    "restart_ms = 0\n"
    "rewrite_delay_ms = 0\n"
    "strict = 1\n";  // a command it does not know fails, and so does the test

class EmulatorModule : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(OpenMonitorAndLibrary(&monitor_, &library_));
    ASSERT_EQ(Bind<decltype(&TkEmu_LoadScenario)>(monitor_, "TkEmu_LoadScenario")(kScenario), 0);
    const TkWChar name[] = {'U', 'S', 'B', '0', '0', '1', 0};
    port_ = Bind<std::int32_t(TKSTAT_CALL*)(const TkWChar*)>(library_, "RnInitialize")(name);
    ASSERT_GE(port_, 1);
  }
  std::int32_t Number(const char* entry) { return Bind<PortFn>(library_, entry)(port_); }
  std::string Text(const char* entry, std::int32_t* n = nullptr) {
    std::string buf(4089, '\0');
    const std::int32_t got = Bind<TextFn>(library_, entry)(port_, buf.data());
    if (n != nullptr) *n = got;
    return buf.c_str();
  }
  std::string State() {
    std::string buf(1 << 16, '\0');
    Bind<decltype(&TkEmu_StateText)>(monitor_, "TkEmu_StateText")(buf.data(), 1 << 16);
    return buf.c_str();
  }

  Module monitor_ = nullptr;
  Module library_ = nullptr;
  std::int32_t port_ = 0;
};

TEST_F(EmulatorModule, EveryReadCommandGivesTheEmulatorsValues) {
  EXPECT_EQ(Number("RnGetStatus"), TKSTAT_READY);
  const std::pair<const char*, std::int32_t> numbers[] = {
      {"RnGetPQTY", 11},         {"RnGetResolutionH", 300},      {"RnGetResolutionV", 600},
      {"RnGetFreeBuffer", 4096}, {"RnGetMediaCounter", 75},      {"GetMediaCounter_R", 25},
      {"GetMediaIdSetInfo", 3},  {"RnGetCounterL", 1001},        {"RnGetCounterA", 1002},
      {"RnGetCounterB", 1003},   {"GetCounterMatte", 1004},      {"GetCounterM", 1005},
      {"GetCounterP", 1006},     {"RnGetMediaColorOffset", 258},
  };
  for (const auto& [entry, value] : numbers) EXPECT_EQ(Number(entry), value) << entry;

  std::int32_t n = 0;
  EXPECT_EQ(Text("RnGetVersion", &n), "HR70  1.20\r");
  EXPECT_EQ(n, 10);
  EXPECT_EQ(Text("RnGetSerialNo", &n), "HR7075000999\r");
  EXPECT_EQ(n, 12);
  EXPECT_EQ(Text("RnGetSensorInfo"), "SENSOR 2\r");
  EXPECT_EQ(Text("RnGetMedia", &n), "6x8\r");
  EXPECT_EQ(n, 5);
  EXPECT_EQ(Text("RnGetMediaLotNo", &n), "LOT12345678901234567\r");
  EXPECT_EQ(n, 20);
  EXPECT_EQ(Text("RnGetColorDataVersion", &n), "");
  EXPECT_EQ(n, 0);
  EXPECT_EQ(Text("RnGetColorDataChecksum"), "FFFF\r");

  const std::string read = "\x1bPMNT_RDPRINT_POS_ADJUST        ";
  char rcv[129] = {};
  EXPECT_EQ(Bind<std::int32_t(TKSTAT_CALL*)(std::int32_t, const void*, std::int32_t, void*,
                                            std::int32_t)>(library_, "RnGetCommandEX")(
                port_, read.data(), 32, rcv, 128),
            8);
  EXPECT_EQ(std::string(rcv, 8), "PPA+012\r");
}

TEST_F(EmulatorModule, WritesChangeTheEmulatorsState) {
  EXPECT_EQ(Number("RnSetClearCounterA"), 1);
  EXPECT_EQ(Number("RnSetClearCounterB"), 1);
  EXPECT_EQ(Number("SetClearCounterM"), 1);
  EXPECT_EQ(Bind<ValueFn>(library_, "SetCounterP")(port_, 77), 1);
  EXPECT_EQ(Bind<ValueFn>(library_, "SetCutterMode")(port_, 2), 1);
  EXPECT_EQ(Bind<ValueFn>(library_, "SetRetentionMode")(port_, 1), 1);
  const std::string ppa = "\x1bPMNT_WTPRINT_POS_ADJUST00000008PPA-017\r";
  EXPECT_EQ(Bind<DataFn>(library_, "RnSetCommand")(port_, ppa.data(), 40), 1);

  EXPECT_EQ(Number("RnSetColorDataClear"), 1);
  const char version[32] = "HR70_300_0130.MTD";
  Bind<DataFn>(library_, "RnSetColorDataVersion")(port_, version, 17);
  const std::string table = "123456789";
  EXPECT_EQ(Bind<DataFn>(library_, "RnSetColorDataWrite")(port_, table.data(), 9), 1);
  EXPECT_EQ(Text("RnGetColorDataVersion"), "HR70_300_0130.MTD");
  EXPECT_EQ(Text("RnGetColorDataChecksum"), "29B1\r");

  EXPECT_EQ(Number("RnSetFirmwUpdateMode"), 1);
  EXPECT_EQ(Number("RnGetStatus"), TKSTAT_UPDATE_MODE_1);
  const std::string image =
      "S00D0000485237302020312E3330EF\r\n"  // header record: "HR70  1.30"
      "S1050000414277\r\n"                  // a data record: "AB"
      "S9030000FC\r\n";
  EXPECT_EQ(Bind<DataFn>(library_, "RnSetFirmwDataWrite")(port_, image.data(),
                                                          static_cast<std::int32_t>(image.size())),
            1);
  EXPECT_EQ(Number("RnGetStatus"), TKSTAT_READY);
  EXPECT_EQ(Text("RnGetVersion"), "HR70  1.30\r");

  const std::string state = State();
  for (const char* line :
       {"counter_a = 0\n", "counter_b = 0\n", "counter_m = 0\n", "counter_p = 77\n", "cutter = 2\n",
        "retention = 1\n", "print_pos_adjust = -17\n", "firmware_version = HR70  1.30\n"}) {
    EXPECT_NE(state.find(line), std::string::npos) << line << "in\n" << state;
  }
}

// Loads the library (and through it the module) with TKEMU_SCENARIO naming
// `path`, and exits with what went otherwise than a refused module: 1 the
// library, 2 the module left loaded, 4 (natively) the module's own answer.
[[noreturn]] void ExitAfterLoadWith(const std::string& path) {
  const std::string dir = ProgramDirectory();
  int wrong = 0;
#if defined(_WIN32)
  _putenv_s("TKEMU_SCENARIO", path.c_str());
  // TkStat.dll does not load without its monitor.
  if (Open(dir + kLibraryFile) != nullptr) wrong |= 1;
  if (GetModuleHandleA(kMonitorFile) != nullptr) wrong |= 2;
#else
  setenv("TKEMU_SCENARIO", path.c_str(), 1);
  // An ELF library cannot refuse its load: libtkstat.so loads, unloads the
  // module and has no monitor.
  Module library = Open(dir + kLibraryFile);
  if (library == nullptr) {
    wrong |= 1;
  } else {
    const TkWChar name[] = {'U', 'S', 'B', '0', '0', '1', 0};
    const auto port =
        Bind<std::int32_t(TKSTAT_CALL*)(const TkWChar*)>(library, "RnInitialize")(name);
    if (Bind<PortFn>(library, "RnGetStatus")(port) != TKSTAT_FAILURE) wrong |= 1;
  }
  if (dlopen(kMonitorFile, RTLD_NOW | RTLD_NOLOAD) != nullptr) wrong |= 2;
  Module monitor = Open(dir + kMonitorFile);
  if (monitor == nullptr || Bind<MonitorAttachFn>(monitor, "MonitorAttach")() != 0) wrong |= 4;
#endif
  std::fflush(stderr);
  std::_Exit(wrong);
}

// A scenario file the module cannot take, or cannot read, refuses its load,
// and the module says why in one line on stderr. Each in a process of its
// own: a module is loaded once.
TEST(EmulatorModuleLoad, ABadScenarioRefusesTheLoad) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string bad = ::testing::TempDir() + "refused.scenario";
  std::ofstream(bad, std::ios::binary) << "# the media, without its letters\nmedia = 5x7\n";
  EXPECT_EXIT(ExitAfterLoadWith(bad), ::testing::ExitedWithCode(0),
              "tkmon emulator: scenario .*refused.scenario:2: media .5x7.: needs two letters "
              "before the size");
  EXPECT_EXIT(ExitAfterLoadWith(::testing::TempDir() + "absent.scenario"),
              ::testing::ExitedWithCode(0),
              "tkmon emulator: scenario .*absent.scenario: cannot be read");
}

}  // namespace
