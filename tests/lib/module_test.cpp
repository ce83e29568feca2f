// The built library bound at run time, as a caller binds it: by name (and on
// Windows by ordinal), talking to the printer through the test monitor
// module that sits beside this program.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "framed_reply.h"
#include "module_loader.h"
#include "test_monitor.h"
#include "tkstat.h"

namespace {

using namespace tkstat::testing;

// The Rn aliases at ordinals 1 to 25, each with its plain twin 30 further on.
constexpr std::pair<const char*, const char*> kAliases[] = {
    {"RnInitialize", "PortInitialize"},
    {"RnGetVersion", "GetFirmwVersion"},
    {"RnGetSensorInfo", "GetSensorInfo"},
    {"RnGetStatus", "GetStatus"},
    {"RnGetMedia", "GetMedia"},
    {"RnGetPQTY", "GetPQTY"},
    {"RnGetCounterL", "GetCounterL"},
    {"RnGetCounterA", "GetCounterA"},
    {"RnGetCounterB", "GetCounterB"},
    {"RnSetClearCounterA", "SetClearCounterA"},
    {"RnSetClearCounterB", "SetClearCounterB"},
    {"RnGetResolutionH", "GetResolutionH"},
    {"RnGetResolutionV", "GetResolutionV"},
    {"RnGetFreeBuffer", "GetFreeBuffer"},
    {"RnGetMediaLotNo", "GetMediaLotNo"},
    {"RnGetMediaCounter", "GetMediaCounter"},
    {"RnGetMediaColorOffset", "GetMediaColorOffset"},
    {"RnSetFirmwUpdateMode", "SetFirmwUpdateMode"},
    {"RnSetFirmwDataWrite", "SetFirmwDataWrite"},
    {"RnGetSerialNo", "GetSerialNo"},
    {"RnSetColorDataWrite", "SetColorDataWrite"},
    {"RnSetColorDataVersion", "SetColorDataVersion"},
    {"RnGetColorDataVersion", "GetColorDataVersion"},
    {"RnSetColorDataClear", "SetColorDataClear"},
    {"RnGetColorDataChecksum", "GetColorDataChecksum"},
};

// Entries with one name, at their ordinals.
constexpr std::pair<int, const char*> kSingles[] = {
    {56, "SetCutterMode"},   {57, "GetMediaIdSetInfo"}, {58, "SetRetentionMode"},
    {59, "GetCounterP"},     {60, "SetCounterP"},       {61, "GetMediaCounter_R"},
    {62, "GetCounterMatte"}, {63, "GetCounterM"},       {64, "SetClearCounterM"},
    {101, "RnGetCommand"},
};

// The transport's aliases sit before their plain twins.
constexpr std::pair<int, const char*> kTransport[] = {
    {100, "RnSetCommand"}, {110, "SetCommand"}, {102, "RnGetCommandEX"}, {112, "GetCommandEX"}};

// Opens the monitor and the library once per suite and shares them through static members. SetUp
// resets the monitor before each test, so the expected call counts (2 after two status reads, 5
// after the write) count only that test's own exchanges.
class LibraryModule : public ::testing::Test {
 protected:
  // A failed Open leaves a null handle, which SetUp reports in each test rather than this function
  // stopping the suite.
  static void SetUpTestSuite() {
    dir_ = ProgramDirectory();
    monitor_ = Open(dir_ + kMonitorFile);
    library_ = Open(dir_ + kLibraryFile);
  }

  void SetUp() override {
    ASSERT_NE(monitor_, nullptr) << "test monitor module missing beside the program";
    ASSERT_NE(library_, nullptr);
    Bind<decltype(&TestMonitor_Reset)>(monitor_, "TestMonitor_Reset")();
  }

  // Queues one reply wrapped by FramedReply. A result of 0 makes the library's call fail. Replies
  // go out in the order pushed, so after pushing 0\r and FU1\r the first status read gets READY
  // and the second gets UPDATE_MODE_1.
  static void Reply(const std::string& payload, std::int32_t result = 1) {
    const std::string bytes = FramedReply(payload);
    Bind<decltype(&TestMonitor_PushReply)>(monitor_, "TestMonitor_PushReply")(
        result, bytes.data(), static_cast<std::int32_t>(bytes.size()));
  }

  struct Seen {
    std::u16string port;
    std::uint32_t code = 0;
    std::string sent;
  };
  // Reads the index-th exchange since the reset. The zeroed port buffer lets the name be read up
  // to its first zero, and n is the byte count sent. A negative n fails the expectation and leaves
  // sent empty.
  static Seen Call(int index) {
    char16_t port[64] = {};
    Seen s;
    std::string sent(8192, '\0');
    const auto n = Bind<decltype(&TestMonitor_GetCall)>(monitor_, "TestMonitor_GetCall")(
        index, port, &s.code, sent.data(), 8192);
    EXPECT_GE(n, 0);
    s.port = port;
    s.sent = sent.substr(0, n > 0 ? static_cast<std::size_t>(n) : 0);
    return s;
  }
  static int CallCount() {
    return Bind<decltype(&TestMonitor_CallCount)>(monitor_, "TestMonitor_CallCount")();
  }

  static inline std::string dir_;
  static inline Module monitor_ = nullptr;
  static inline Module library_ = nullptr;
};

// Equal addresses show that an alias and its plain twin are one exported function.
TEST_F(LibraryModule, EveryNameBindsAndAliasesEnterTheSameCode) {
  for (const auto& [alias, plain] : kAliases) {
    SCOPED_TRACE(alias);
    void* a = Find(library_, alias);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, Find(library_, plain));
  }
  for (const auto& [ordinal, name] : kSingles) EXPECT_NE(Find(library_, name), nullptr) << name;
  EXPECT_EQ(Find(library_, "RnSetCommand"), Find(library_, "SetCommand"));
  EXPECT_EQ(Find(library_, "RnGetCommandEX"), Find(library_, "GetCommandEX"));
  // The equality above would also hold if both names were missing, so this line checks that
  // RnGetCommandEX resolves.
  EXPECT_NE(Find(library_, "RnGetCommandEX"), nullptr);
  // No plain twin of RnGetCommand, and no decorated or internal names.
  EXPECT_EQ(Find(library_, "GetCommand"), nullptr);
  EXPECT_EQ(Find(library_, "_GetStatus@4"), nullptr);
  EXPECT_EQ(Find(library_, "GetStatus@4"), nullptr);
  EXPECT_EQ(Find(library_, "TkStat_GetStatus"), nullptr);
}

#if defined(_WIN32)
// MAKEINTRESOURCEA puts the ordinal in a name pointer's low word, which GetProcAddress takes as a
// lookup by ordinal.
void* FindOrdinal(Module m, int ordinal) {
  return reinterpret_cast<void*>(GetProcAddress(m, MAKEINTRESOURCEA(ordinal)));
}

// Aliases take ordinals 1 to 25 in table order and their twins take 31 to 55. For example,
// RnGetStatus is fourth, so it is ordinal 4 and GetStatus is 34. The listed gaps must resolve to
// nothing.
TEST_F(LibraryModule, OrdinalsAreFixed) {
  int ordinal = 1;
  for (const auto& [alias, plain] : kAliases) {
    SCOPED_TRACE(alias);
    EXPECT_EQ(FindOrdinal(library_, ordinal), Find(library_, alias));
    EXPECT_EQ(FindOrdinal(library_, ordinal + 30), Find(library_, plain));
    ++ordinal;
  }
  for (const auto& [ord, name] : kSingles)
    EXPECT_EQ(FindOrdinal(library_, ord), Find(library_, name)) << name;
  for (const auto& [ord, name] : kTransport)
    EXPECT_EQ(FindOrdinal(library_, ord), Find(library_, name)) << name;
  for (int empty = 26; empty <= 30; ++empty)
    EXPECT_EQ(FindOrdinal(library_, empty), nullptr) << empty;
  for (int empty = 65; empty <= 99; ++empty)
    EXPECT_EQ(FindOrdinal(library_, empty), nullptr) << empty;
  for (int empty = 103; empty <= 109; ++empty)
    EXPECT_EQ(FindOrdinal(library_, empty), nullptr) << empty;
  EXPECT_EQ(FindOrdinal(library_, 111), nullptr);
  EXPECT_EQ(FindOrdinal(library_, 113), nullptr);
}

// Each failing step returns its own bracketed marker, so a failed expectation shows which step
// failed.
std::string VersionString(const std::string& file, const char* key) {
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeA(file.c_str(), &handle);
  if (size == 0) return "<no version record>";
  std::string block(size, '\0');
  if (!GetFileVersionInfoA(file.c_str(), 0, size, block.data())) return "<unreadable>";
  void* value = nullptr;
  UINT length = 0;
  const std::string path = std::string("\\StringFileInfo\\040904B0\\") + key;
  if (!VerQueryValueA(block.data(), path.c_str(), &value, &length) || length == 0) return "<none>";
  return static_cast<const char*>(value);
}

TEST_F(LibraryModule, CarriesItsVersionRecord) {
  const std::string file = dir_ + kLibraryFile;
  EXPECT_EQ(VersionString(file, "FileDescription"), "Printer Status API");
  EXPECT_EQ(VersionString(file, "ProductName"), "Printer Status API");
  EXPECT_EQ(VersionString(file, "FileVersion"), "1.4.0.0");
  EXPECT_EQ(VersionString(file, "ProductVersion"), "1.4.0.0");
  EXPECT_EQ(VersionString(file, "InternalName"), "TkStat");
  EXPECT_EQ(VersionString(file, "OriginalFilename"), "TkStat.dll");

  // The high word of dwFileVersionMS holds the major part and the low word the minor part, so
  // 0x00010004 with an LS of 0 matches 1.4.0.0.
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeA(file.c_str(), &handle);
  std::string block(size, '\0');
  ASSERT_TRUE(GetFileVersionInfoA(file.c_str(), 0, size, block.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010004u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0u);
}
#endif

// Both initialize names return one handle for one name. The first exchange shows the status
// request, ESC P STATUS followed by 24 spaces, sent to USB001 under code 0x22003C.
TEST_F(LibraryModule, StatusExchangeRunsThroughTheMonitor) {
  using InitFn = std::int32_t(TKSTAT_CALL*)(const TkWChar*);
  using PortFn = std::int32_t(TKSTAT_CALL*)(std::int32_t);
  const TkWChar name[] = {'U', 'S', 'B', '0', '0', '1', 0};
  const auto init = Bind<InitFn>(library_, "RnInitialize");
  const std::int32_t port = init(name);
  ASSERT_GE(port, 1);
  EXPECT_EQ(Bind<InitFn>(library_, "PortInitialize")(name), port);

  Reply("0\r");
  Reply("FU1\r");
  EXPECT_EQ(Bind<PortFn>(library_, "RnGetStatus")(port), TKSTAT_READY);
  EXPECT_EQ(Bind<PortFn>(library_, "GetStatus")(port), TKSTAT_UPDATE_MODE_1);
  ASSERT_EQ(CallCount(), 2);
  const Seen first = Call(0);
  EXPECT_EQ(first.port, u"USB001");
  EXPECT_EQ(first.code, 0x22003Cu);
  EXPECT_EQ(first.sent, "\x1bPSTATUS" + std::string(24, ' '));

  Reply("", 0);
  EXPECT_EQ(Bind<PortFn>(library_, "RnGetStatus")(port), TKSTAT_FAILURE);
  EXPECT_EQ(Bind<PortFn>(library_, "RnGetStatus")(port + 20), TKSTAT_FAILURE);
  EXPECT_EQ(CallCount(), 3);  // the unknown handle never reached the monitor
}

// RnGetVersion returns the text length less one, so 11 bytes give 10.
TEST_F(LibraryModule, QueriesAndWritesThroughTheExports) {
  const TkWChar name[] = {'U', 'S', 'B', '0', '0', '2', 0};
  const std::int32_t port =
      Bind<std::int32_t(TKSTAT_CALL*)(const TkWChar*)>(library_, "RnInitialize")(name);
  char text[4089] = {};
  Reply("HR70  1.20\r");
  EXPECT_EQ(
      Bind<std::int32_t(TKSTAT_CALL*)(std::int32_t, char*)>(library_, "RnGetVersion")(port, text),
      10);
  EXPECT_STREQ(text, "HR70  1.20\r");
  Reply("CL0000123\r");
  EXPECT_EQ(Bind<std::int32_t(TKSTAT_CALL*)(std::int32_t)>(library_, "RnGetCounterL")(port), 123);

  // The firmware write makes three exchanges under code 0x220038: a header, the length as eight
  // digits (4096 gives 00004096), then the image unchanged.
  const std::string image(4096, 'S');
  EXPECT_EQ(Bind<std::int32_t(TKSTAT_CALL*)(std::int32_t, const void*, std::int32_t)>(
                library_, "RnSetFirmwDataWrite")(port, image.data(), 4096),
            1);
  ASSERT_EQ(CallCount(), 5);
  EXPECT_EQ(Call(2).sent, "\x1bPFW_UPDFLASH_PROGRAM   ");
  EXPECT_EQ(Call(2).code, 0x220038u);
  EXPECT_EQ(Call(3).sent, "00004096");
  EXPECT_EQ(Call(4).sent, image);

  // RnGetCommand returns the reply with its length field, so FramedReply("1") arrives as the nine
  // bytes 000000011.
  char reply[16] = {};
  std::int32_t count = -1;
  Reply("1");
  EXPECT_EQ(Bind<std::int32_t(TKSTAT_CALL*)(std::int32_t, const void*, std::int32_t, void*,
                                            std::int32_t, std::int32_t*)>(library_, "RnGetCommand")(
                port, "ask", 3, reply, 15, &count),
            1);
  EXPECT_EQ(count, 9);
  EXPECT_STREQ(reply, "000000011");
}

// Run from a directory of its own by CTest: beside the program the monitor
// may be missing or lack its entry, and the current directory may hold a
// planted monitor that must not be used.
TEST(MonitorBinding, FollowsTheMonitorBesideTheProgram) {
  const std::string dir = ProgramDirectory();
  const bool present = FileExists(dir + kMonitorFile);
  Module monitor = present ? Open(dir + kMonitorFile) : nullptr;
  // Without this entry, the status read must still fail.
  const bool hasEntry = monitor != nullptr && Find(monitor, "MonitorIoControl") != nullptr;
  Module library = Open(dir + kLibraryFile);
#if defined(_WIN32)
  // On Windows the library must not load without the monitor file.
  if (!present) {
    EXPECT_EQ(library, nullptr) << "TkStat.dll loaded without a monitor library";
    return;
  }
#endif
  ASSERT_NE(library, nullptr);
  const TkWChar name[] = {'U', 'S', 'B', '0', '0', '1', 0};
  const std::int32_t port =
      Bind<std::int32_t(TKSTAT_CALL*)(const TkWChar*)>(library, "RnInitialize")(name);
  EXPECT_EQ(port, 1);
  const std::int32_t status =
      Bind<std::int32_t(TKSTAT_CALL*)(std::int32_t)>(library, "RnGetStatus")(port);
  // Nothing has been queued yet, so the first read fails. The pushed bytes are already framed and
  // carry the payload 0, so the second read gives READY.
  if (hasEntry) {
    EXPECT_EQ(status, TKSTAT_FAILURE);  // an empty reply is no status
    Bind<decltype(&TestMonitor_PushReply)>(monitor, "TestMonitor_PushReply")(1, "000000010", 9);
    EXPECT_EQ(Bind<std::int32_t(TKSTAT_CALL*)(std::int32_t)>(library, "RnGetStatus")(port),
              TKSTAT_READY);
  } else {
    EXPECT_EQ(status, TKSTAT_FAILURE);
  }
}

}  // namespace
