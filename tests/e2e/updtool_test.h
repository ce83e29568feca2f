// What the suites that run UpdTool.exe under wine share: the test's own
// folder, the tool started against the emulated printer with a scenario,
// its main window found and awaited, and screenshots.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <initializer_list>
#include <string>

#include "e2e_support.h"
#include "ui_driver.h"

namespace e2e {

class UpdToolTest : public ::testing::Test {
 protected:
  // The test's folder, `group\<test>` beside this program, with the
  // emulator's transcript in it.
  void Open(const wchar_t* group) {
    bin_ = ProgramDirectory();
    out_ = TestFolder(group);
    transcript_ = out_ + L"\\transcript.tsv";
    DeleteFileW(transcript_.c_str());
  }

  // Starts the tool in `dir` (the build's folder by default) from the
  // working folder `cwd` (the test's output folder by default), with the
  // emulator's scenario lines.
  void Launch(const std::string& scenario, const std::wstring& dir = L"",
              const std::wstring& cwd = L"") {
    const std::wstring scenarioFile = out_ + L"\\scenario.txt";
    std::ofstream(scenarioFile.c_str(), std::ios::binary)
        << scenario << "transcript_file = " << Narrow(transcript_) << "\n";
    const std::wstring toolDir = dir.empty() ? bin_ : dir;
    ASSERT_TRUE(tool_.Start(toolDir + L"\\UpdTool.exe", scenarioFile, cwd.empty() ? out_ : cwd));
  }
  // A folder `name` of the test's own holding copies of the build's `files`.
  std::wstring FolderWith(const wchar_t* name, std::initializer_list<const wchar_t*> files) {
    const std::wstring dir = out_ + L"\\" + name;
    CreateDirectoryW(dir.c_str(), nullptr);
    for (const wchar_t* f : files) {
      EXPECT_TRUE(CopyFileW((bin_ + L"\\" + f).c_str(), (dir + L"\\" + f).c_str(), FALSE))
          << Narrow(f);
    }
    return dir;
  }
  void FindWindow() {
    ASSERT_TRUE(window_.Find(tool_.Id(), std::chrono::seconds(30))) << "no main window";
  }
  bool WaitMessage(std::wstring_view text, std::chrono::milliseconds limit) {
    return WaitFor([&] { return window_.Text(Element::Text5) == text; }, limit);
  }
  // Presses START once the tool has enabled it (start-up shows its message
  // a moment before; a click on the disabled button is dropped).
  void PressStart() {
    ASSERT_TRUE(
        WaitFor([&] { return window_.Enabled(Element::Command1); }, std::chrono::seconds(30)))
        << "START disabled";
    window_.Click(Element::Command1);
  }
  void Shot(const wchar_t* name) {
    RepaintWindowsOf(tool_.Id(), std::chrono::seconds(5));
    SaveScreenshot(out_ + L"\\" + name + L".bmp");
  }
  std::string Transcript() { return ReadFile(transcript_); }

  std::wstring bin_;
  std::wstring out_;
  std::wstring transcript_;
  ToolProcess tool_;
  MainWindow window_;
};

}  // namespace e2e
