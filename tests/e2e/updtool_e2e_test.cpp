// UpdTool.exe run for real under wine, against the emulated HR70 behind
// TKMON.DLL, with the printers entered into the spooler's registry, driven
// from outside by window messages. Each test leaves screenshots and the
// emulator's transcript in e2e-out\<test> beside this program.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "messages.h"
#include "platform/win32/window.h"
#include "ui_driver.h"
#include "updtool_test.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
using E = Element;

namespace said = updtool::testing;
constexpr std::wstring_view kReady = said::kUpdateDue.Wide();
constexpr std::wstring_view kComplete = said::kComplete.Wide();
constexpr std::uint32_t kRed = 0x0000FF;
constexpr std::uint32_t kBlue = 0xFF0000;
constexpr std::wstring_view kDataFileError = said::kDataFileError.Wide();

class UpdToolRun : public UpdToolTest {
 protected:
  void SetUp() override { Open(L"e2e-out"); }

  // From the ready state, START refuses a data file: a message box that
  // says why, then the data-file error with nothing that changes the
  // printer sent; END ends the tool.
  void ExpectDataFileRefused(const std::wstring& why) {
    ASSERT_TRUE(WaitMessage(kReady, 30s));
    PressStart();
    MessageBoxView box;
    ASSERT_TRUE(FindMessageBox(tool_.Id(), 30s, &box));
    Shot(L"1-refused-file");
    EXPECT_EQ(box.title, L"RO Vevovuv Iv Iver");
    EXPECT_EQ(box.text, why);
    PressMessageBoxButton(box, IDOK);
    ASSERT_TRUE(WaitMessage(kDataFileError, 30s)) << Narrow(window_.Text(E::Text5));
    Shot(L"2-data-file-error");
    EXPECT_EQ(window_.Color(E::Text5), kRed);
    EXPECT_TRUE(window_.Bold(E::Label12));
    EXPECT_FALSE(window_.Done(E::Picture5, E::Picture6));
    EXPECT_FALSE(window_.Enabled(E::Command1));
    EXPECT_TRUE(window_.Enabled(E::Command2));
    const std::string transcript = Transcript();
    EXPECT_EQ(transcript.find("FW_UPD"), std::string::npos);
    EXPECT_EQ(transcript.find("TBL_"), std::string::npos);
    window_.Click(E::Command2);
    EXPECT_EQ(tool_.WaitExit(20s), 0);
  }
};

TEST_F(UpdToolRun, ReadyThenStartUpdatesEverything) {
  InstallPrinters({{L"HR70 Printer", L"USB001", 0x800}, {L"Office Laser", L"LPT1:", 0}});
  // The image takes as long as on a USB link.
  Launch("bytes_per_second = 500000\n");
  FindWindow();
  // The window answers the system throughout, waits and sends included (the
  // system calls a window that keeps it waiting 5 s "Not Responding").
  ResponseProbe probe(window_.Handle(), 50ms);
  ASSERT_TRUE(WaitMessage(kReady, 30s)) << Narrow(window_.Text(E::Text5));
  // Start-up enables START last, after its message.
  ASSERT_TRUE(WaitFor([&] { return window_.Enabled(E::Command1); }, 30s));
  Shot(L"1-ready");
  EXPECT_EQ(window_.Text(E::Form1), L"HR70 Version Up Tool");
  EXPECT_EQ(window_.Text(E::Label4), L"HR70  1.30");
  EXPECT_EQ(window_.Text(E::Text1), L"HR70  1.20");
  EXPECT_EQ(window_.Color(E::Text1), kRed);
  EXPECT_EQ(window_.Text(E::Label5), L"HR70_300_0130.MTD");
  EXPECT_EQ(window_.Text(E::Label18), L"8D66");
  EXPECT_FALSE(window_.Enabled(E::Label6));
  EXPECT_TRUE(window_.Enabled(E::Command1));
  EXPECT_FALSE(window_.Enabled(E::Command2));

  // A second start says so and leaves.
  ToolProcess second;
  ASSERT_TRUE(second.Start(bin_ + L"\\UpdTool.exe", L"", out_));
  MessageBoxView busy;
  ASSERT_TRUE(FindMessageBox(second.Id(), 20s, &busy));
  EXPECT_NE(busy.text.find(L"already running"), std::wstring::npos);
  PressMessageBoxButton(busy, IDOK);
  EXPECT_EQ(second.WaitExit(20s), 1);

  PressStart();
  ASSERT_TRUE(WaitFor([&] { return window_.Progress() >= 40; }, 30s));
  Shot(L"2-flash-write");
  EXPECT_TRUE(window_.Done(E::Picture9, E::Picture10));
  EXPECT_FALSE(window_.Enabled(E::Command2));
  ASSERT_TRUE(WaitMessage(kComplete, 90s)) << Narrow(window_.Text(E::Text5));
  const std::vector<double> answers = probe.Stop();
  std::printf("window answers: %zu, 99th percentile %.1f ms, worst %.1f ms\n", answers.size(),
              Percentile(answers, 0.99), Percentile(answers, 1.0));
  EXPECT_GT(answers.size(), 300u);  // the whole update was probed
  EXPECT_LE(Percentile(answers, 1.0), 250.0);
  Shot(L"3-complete");

  EXPECT_EQ(window_.Text(E::Text1), L"HR70  1.30");
  EXPECT_EQ(window_.Color(E::Text1), kBlue);
  EXPECT_EQ(window_.Progress(), 100);
  const std::pair<E, E> pairs[] = {{E::Picture1, E::Picture2},   {E::Picture3, E::Picture4},
                                   {E::Picture16, E::Picture15}, {E::Picture5, E::Picture6},
                                   {E::Picture7, E::Picture8},   {E::Picture9, E::Picture10},
                                   {E::Picture11, E::Picture12}, {E::Picture13, E::Picture14}};
  for (const auto& [blank, mark] : pairs) {
    EXPECT_TRUE(window_.Done(blank, mark)) << static_cast<int>(mark);
  }
  EXPECT_EQ(window_.Text(E::Label6), L"FC36");
  EXPECT_EQ(window_.Color(E::Label6), kBlue);
  EXPECT_EQ(window_.Text(E::Label18), L"8D66");
  EXPECT_EQ(window_.Color(E::Label18), kBlue);
  EXPECT_FALSE(window_.Bold(E::Label16));
  EXPECT_FALSE(window_.Enabled(E::Command1));
  EXPECT_TRUE(window_.Enabled(E::Command2));

  // The image went out whole, filled as the tool fills it.
  const std::string image = ReadFile(bin_ + L"\\HR70_0130.S");
  const std::size_t sent = image.size() + image.size() % 32;
  EXPECT_NE(Transcript().find("\t0x220038\t1\t" + std::to_string(sent) + "\tS00D"),
            std::string::npos);

  window_.Click(E::Command2);
  EXPECT_EQ(tool_.WaitExit(20s), 0);
}

// A printer whose firmware is current but whose tables were lost (an
// update interrupted after its flash): the first run writes the tables
// only, the second finds everything current.
TEST_F(UpdToolRun, ColourDataAloneThenUpToDate) {
  InstallPrinters({{L"HR70 Printer", L"USB001", 0x800}});
  const std::wstring state = out_ + L"\\printer.state";
  DeleteFileW(state.c_str());
  const std::string scenario =
      "firmware_version = HR70  1.30\nstate_file = " + Narrow(state) + "\n";
  Launch(scenario);
  FindWindow();
  ASSERT_TRUE(WaitMessage(said::kColorDataDue.Wide(), 30s)) << Narrow(window_.Text(E::Text5));
  // Start-up enables START last, after its message.
  ASSERT_TRUE(WaitFor([&] { return window_.Enabled(E::Command1); }, 30s));
  Shot(L"1-colour-data-due");
  EXPECT_TRUE(window_.Done(E::Picture1, E::Picture2));
  EXPECT_TRUE(window_.Enabled(E::Command1));
  EXPECT_FALSE(window_.Enabled(E::Command2));
  PressStart();
  ASSERT_TRUE(WaitMessage(kComplete, 60s)) << Narrow(window_.Text(E::Text5));
  Shot(L"2-complete");
  EXPECT_EQ(window_.Color(E::Text5), kBlue);
  EXPECT_EQ(window_.Text(E::Text1), L"HR70  1.30");
  EXPECT_TRUE(window_.Done(E::Picture1, E::Picture2));
  EXPECT_TRUE(window_.Done(E::Picture3, E::Picture4));
  EXPECT_TRUE(window_.Done(E::Picture16, E::Picture15));
  EXPECT_TRUE(window_.Done(E::Picture13, E::Picture14));
  for (const auto& [blank, mark] : {std::pair{E::Picture5, E::Picture6},
                                    {E::Picture7, E::Picture8},
                                    {E::Picture9, E::Picture10},
                                    {E::Picture11, E::Picture12}}) {
    EXPECT_FALSE(window_.Done(blank, mark)) << static_cast<int>(mark);
  }
  EXPECT_EQ(window_.Progress(), 100);
  const std::string transcript = Transcript();
  EXPECT_EQ(transcript.find("FW_UPD"), std::string::npos);  // no firmware frame went out
  EXPECT_NE(transcript.find("TBL_CL"), std::string::npos);
  window_.Click(E::Command2);
  EXPECT_EQ(tool_.WaitExit(20s), 0);

  Launch(scenario);
  FindWindow();
  ASSERT_TRUE(WaitMessage(said::kUpToDate.Wide(), 30s)) << Narrow(window_.Text(E::Text5));
  Shot(L"3-up-to-date");
  EXPECT_TRUE(window_.Done(E::Picture1, E::Picture2));
  EXPECT_FALSE(window_.Enabled(E::Command1));
  EXPECT_TRUE(window_.Enabled(E::Command2));
  window_.Click(E::Command2);
  EXPECT_EQ(tool_.WaitExit(20s), 0);
}

// The printer refuses the image: the update stops there, in red, and no
// table is touched.
TEST_F(UpdToolRun, RefusedImageStopsTheUpdate) {
  InstallPrinters({{L"HR70 Printer", L"USB001", 0x800}});
  Launch("fail_command = FLASH_PROGRAM\n");
  FindWindow();
  ASSERT_TRUE(WaitMessage(kReady, 30s));
  PressStart();
  ASSERT_TRUE(WaitMessage(said::kTransmitError.Wide(), 60s)) << Narrow(window_.Text(E::Text5));
  Shot(L"transmit-error");
  EXPECT_EQ(window_.Color(E::Text5), kRed);
  EXPECT_TRUE(window_.Bold(E::Label14));
  EXPECT_TRUE(window_.Done(E::Picture7, E::Picture8));
  EXPECT_FALSE(window_.Done(E::Picture9, E::Picture10));
  EXPECT_FALSE(window_.Done(E::Picture1, E::Picture2));
  EXPECT_FALSE(window_.Enabled(E::Command1));
  EXPECT_TRUE(window_.Enabled(E::Command2));
  EXPECT_EQ(Transcript().find("TBL_"), std::string::npos);
  window_.Click(E::Command2);
  EXPECT_EQ(tool_.WaitExit(20s), 0);
}

TEST_F(UpdToolRun, NoUsablePrinterAbort) {
  InstallPrinters({{L"Office Laser", L"LPT1:", 0}, {L"HR70 Offline", L"USB001", 0xC00}});
  Launch("");
  MessageBoxView box;
  ASSERT_TRUE(FindMessageBox(tool_.Id(), 30s, &box));
  Shot(L"no-printer");
  EXPECT_EQ(box.title, L"RO Vevovuv Iv Iver");
  EXPECT_EQ(box.text, said::kNoPrinter.Wide());
  PressMessageBoxButton(box, IDABORT);
  EXPECT_EQ(tool_.WaitExit(20s), 0);
  EXPECT_EQ(Transcript(), "");  // the printer was never asked anything
}

TEST_F(UpdToolRun, TwoPrintersAreChosenInTheDialog) {
  InstallPrinters({{L"HR70 Left", L"USB001", 0x800}, {L"HR70 Right", L"USB002", 0x800}});
  Launch("");
  SelectionDialog dialog;
  ASSERT_TRUE(FindSelectionDialog(tool_.Id(), 30s, &dialog));
  Shot(L"dialog");
  EXPECT_EQ(dialog.title, L"Printer setting");
  EXPECT_EQ(dialog.entries, (std::vector<std::wstring>{L"HR70 Left", L"HR70 Right"}));
  EXPECT_EQ(dialog.selected, 0);
  ChooseAndConfirm(dialog, 1);
  FindWindow();
  ASSERT_TRUE(WaitMessage(kReady, 30s));
  const std::string transcript = Transcript();
  EXPECT_NE(transcript.find("\tUSB002\t"), std::string::npos);
  EXPECT_EQ(transcript.find("\tUSB001\t"), std::string::npos);
  window_.Close();  // END is disabled in the ready state; the close command ends it
  EXPECT_EQ(tool_.WaitExit(20s), 0);
}

// A data file is missing: START says which and stops before anything that
// changes the printer is sent.
TEST_F(UpdToolRun, MissingColourDataFile) {
  // The tool in a folder of its own without the second table's file.
  const std::wstring dir = FolderWith(
      L"tool", {L"UpdTool.exe", L"TkStat.dll", L"TKMON.DLL", L"HR70_0130.S", L"HR70_300_0130.MTD"});
  ASSERT_FALSE(HasFailure());
  InstallPrinters({{L"HR70 Printer", L"USB001", 0x800}});
  Launch("", dir);
  FindWindow();
  ExpectDataFileRefused(L"HR70_600_0130.MTD File Not Opend");
}

// A printer of another model is offered nothing: red, END only, and not a
// byte written.
TEST_F(UpdToolRun, AnotherModelIsRefused) {
  InstallPrinters({{L"HR30 Printer", L"USB001", 0x800}});
  Launch("firmware_version = HR30  1.05\n");
  FindWindow();
  constexpr std::wstring_view refused = said::kModelError.Wide();
  ASSERT_TRUE(WaitMessage(refused, 30s)) << Narrow(window_.Text(E::Text5));
  ASSERT_TRUE(WaitFor([&] { return window_.Enabled(E::Command2); }, 30s));
  Shot(L"another-model");
  EXPECT_EQ(window_.Color(E::Text5), kRed);
  EXPECT_EQ(window_.Text(E::Text1), L"HR30  1.05");
  EXPECT_EQ(window_.Color(E::Text1), kRed);
  EXPECT_FALSE(window_.Enabled(E::Command1));
  window_.Click(E::Command1);  // dropped
  window_.Click(E::Command2);
  EXPECT_EQ(tool_.WaitExit(20s), 0);
  const std::string transcript = Transcript();
  EXPECT_NE(transcript.find("INFO"), std::string::npos);  // the version was read
  EXPECT_EQ(transcript.find("FW_UPD"), std::string::npos);
  EXPECT_EQ(transcript.find("TBL_"), std::string::npos);
}

// Newer firmware in the printer: START asks first, No the default; No
// leaves everything as it was.
TEST_F(UpdToolRun, NewerFirmwareIsKeptUnlessTheUserSaysYes) {
  InstallPrinters({{L"HR70 Printer", L"USB001", 0x800}});
  Launch("firmware_version = HR70  1.40\n");
  FindWindow();
  ASSERT_TRUE(WaitMessage(said::kNewerFirmware.Wide(), 30s)) << Narrow(window_.Text(E::Text5));
  EXPECT_EQ(window_.Color(E::Text5), kBlue);
  Shot(L"1-newer");
  const std::size_t asked = Transcript().size();
  PressStart();
  MessageBoxView box;
  ASSERT_TRUE(FindMessageBox(tool_.Id(), 30s, &box));
  Shot(L"2-question");
  EXPECT_EQ(box.title, L"RO Vevovuv Iv Iver");
  EXPECT_EQ(box.text, L"The printer has HR70  1.40, newer than HR70  1.30. Install HR70  1.30?");
  // No is the default button: Enter does not say yes.
  const auto style = [&](int id) {
    return GetWindowLongW(GetDlgItem(box.box, id), GWL_STYLE) & 0xF;
  };
  EXPECT_EQ(style(IDNO), BS_DEFPUSHBUTTON);
  EXPECT_EQ(style(IDYES), BS_PUSHBUTTON);
  PressMessageBoxButton(box, IDNO);
  ASSERT_TRUE(WaitFor([&] { return window_.Enabled(E::Command1); }, 30s));
  EXPECT_EQ(window_.Text(E::Text5), said::kNewerFirmware.Wide());
  EXPECT_EQ(Transcript().size(), asked);  // not even the status was asked
  window_.Close();
  EXPECT_EQ(tool_.WaitExit(20s), 0);
}

// A damaged image is named with its line and refused before anything that
// changes the printer is sent, even where the printer would take it.
TEST_F(UpdToolRun, DamagedImageIsRefused) {
  const std::wstring dir = FolderWith(L"tool", {L"UpdTool.exe", L"TkStat.dll", L"TKMON.DLL",
                                                L"HR70_300_0130.MTD", L"HR70_600_0130.MTD"});
  ASSERT_FALSE(HasFailure());
  // Cut at 900 kB: half a download, no termination record.
  const std::string image = ReadFile(bin_ + L"\\HR70_0130.S");
  std::ofstream((dir + L"\\HR70_0130.S").c_str(), std::ios::binary) << image.substr(0, 900'000);
  InstallPrinters({{L"HR70 Printer", L"USB001", 0x800}});
  Launch("check_records = 0\n", dir);
  FindWindow();
  // 900,000 bytes end in the middle of line 11,251 (a 32-byte header, then
  // 80-byte records).
  ExpectDataFileRefused(L"HR70_0130.S: line 11251: byte count does not match the line");
}

// The scale the prefix's programs start with (what a user sets as 100 to
// 200 % in the display settings).
void SetLogPixels(DWORD dpi) {
  for (const auto& [root, path] :
       {std::pair{HKEY_CURRENT_USER, L"Control Panel\\Desktop"},
        {HKEY_LOCAL_MACHINE,
         L"System\\CurrentControlSet\\Hardware Profiles\\Current\\Software\\Fonts"}}) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) ==
        ERROR_SUCCESS) {
      SetDword(key, L"LogPixels", dpi);
      RegCloseKey(key);
    }
  }
}

// Every text of the tool's own shows whole, on one line, in its element, at
// each scale; the tool measures them in its own fonts. A DPI change (which
// wine never sends) lays the window out again.
TEST_F(UpdToolRun, EveryTextWholeAtEachScale) {
  InstallPrinters({{L"HR70 Printer", L"USB001", 0x800}});
  const auto misfits = [&] {
    DWORD_PTR result = 0;
    SendMessageTimeoutW(window_.Handle(), updtool::win32::kMsgCheckLayout, 0, 0, SMTO_NORMAL,
                        10'000, &result);
    return static_cast<int>(result & 0xFFFF);
  };
  const auto clientWidth = [&] {
    RECT client{};
    GetClientRect(window_.Handle(), &client);
    return static_cast<int>(client.right - client.left);
  };
  for (const DWORD dpi : {96u, 120u, 144u, 192u}) {
    SCOPED_TRACE(dpi);
    SetLogPixels(dpi);
    Launch("");
    FindWindow();
    ASSERT_TRUE(WaitMessage(kReady, 30s));
    ASSERT_TRUE(WaitFor([&] { return window_.Enabled(E::Command1); }, 30s));
    EXPECT_EQ(misfits(), 0);
    EXPECT_EQ(clientWidth(), MulDiv(5910, static_cast<int>(dpi), 1440));
    Shot((L"dpi-" + std::to_wstring(dpi)).c_str());
    if (dpi == 96) {
      SendMessageW(window_.Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), 0);
      EXPECT_EQ(clientWidth(), MulDiv(5910, 144, 1440));
      EXPECT_EQ(misfits(), 0);
      Shot(L"dpi-96-changed-to-144");
    }
    window_.Close();
    EXPECT_EQ(tool_.WaitExit(20s), 0);
  }
  SetLogPixels(96);
}

// The keyboard alone: Esc in the selection dialog keeps the first printer;
// Tab reaches START and Enter runs the update; Tab and Enter on END end it.
TEST_F(UpdToolRun, KeyboardAlone) {
  InstallPrinters({{L"HR70 Left", L"USB001", 0x800}, {L"HR70 Right", L"USB002", 0x800}});
  Launch("fail_command = FLASH_PROGRAM\n");  // the update stops soon after START
  SelectionDialog dialog;
  ASSERT_TRUE(FindSelectionDialog(tool_.Id(), 30s, &dialog));
  const auto press = [](HWND hwnd, WPARAM key) { PostMessageW(hwnd, WM_KEYDOWN, key, 1); };
  press(dialog.dialog, VK_ESCAPE);
  FindWindow();
  ASSERT_TRUE(WaitMessage(kReady, 30s));
  ASSERT_TRUE(WaitFor([&] { return window_.Enabled(E::Command1); }, 30s));
  press(window_.Handle(), VK_TAB);
  press(window_.Handle(), VK_RETURN);
  ASSERT_TRUE(WaitMessage(said::kTransmitError.Wide(), 60s)) << Narrow(window_.Text(E::Text5));
  const std::string transcript = Transcript();
  EXPECT_NE(transcript.find("\tUSB001\t"), std::string::npos);
  EXPECT_EQ(transcript.find("\tUSB002\t"), std::string::npos);
  press(window_.Handle(), VK_TAB);
  Shot(L"end-focused");
  press(window_.Handle(), VK_RETURN);
  EXPECT_EQ(tool_.WaitExit(20s), 0);
}

// A tkstat.dll in the current folder, not the tool's, is never loaded: the
// tool says it cannot find its library and ends. (The monitor sits beside
// the tool, so a planted library that did load would work.)
TEST_F(UpdToolRun, LibraryPlantedInTheCurrentFolderIsNotLoaded) {
  const std::wstring dir = FolderWith(L"tool", {L"UpdTool.exe", L"TKMON.DLL"});
  const std::wstring planted = FolderWith(L"planted", {L"TkStat.dll", L"TKMON.DLL"});
  ASSERT_FALSE(HasFailure());
  InstallPrinters({{L"HR70 Printer", L"USB001", 0x800}});
  Launch("", dir, planted);
  MessageBoxView box;
  ASSERT_TRUE(FindMessageBox(tool_.Id(), 30s, &box));
  Shot(L"no-library");
  EXPECT_EQ(box.text, L"Cannot load the library tkstat.dll");
  PressMessageBoxButton(box, IDOK);
  EXPECT_EQ(tool_.WaitExit(20s), 0);
  EXPECT_EQ(Transcript(), "");
}

}  // namespace
}  // namespace e2e
