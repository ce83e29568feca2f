// What assistive technology reads of UpdTool.exe under wine: each child
// window of the main window and of the printer selection asked through
// Active Accessibility (oleacc), as a screen reader asks, at start-up,
// half way and after a whole update, and the message line's announcements
// as a reader receives them. Each reading is printed, one line an element.
#include <gtest/gtest.h>
#include <oleacc.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support.h"
#include "messages.h"
#include "platform/win32/live_region.h"
#include "platform/win32/window.h"
#include "ui_driver.h"
#include "updtool_test.h"

#ifndef EVENT_OBJECT_LIVEREGIONCHANGED
#define EVENT_OBJECT_LIVEREGIONCHANGED 0x8019
#endif

namespace e2e {
namespace {

using namespace std::chrono_literals;
using E = Element;
using updtool::DialogElement;

namespace said = updtool::testing;
const std::wstring kReady(said::kUpdateDue.Wide());
const std::wstring kComplete(said::kComplete.Wide());

// What oleacc tells of one window's client object.
struct Reading {
  bool found = false;
  std::wstring name;
  std::wstring value;
  long role = 0;
  long state = 0;
};

std::wstring Take(BSTR text) {
  std::wstring out = text != nullptr ? std::wstring(text, SysStringLen(text)) : L"";
  SysFreeString(text);
  return out;
}

Reading Read(HWND hwnd) {
  Reading r;
  IAccessible* acc = nullptr;
  if (FAILED(AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_CLIENT),
                                        __uuidof(IAccessible), reinterpret_cast<void**>(&acc))) ||
      acc == nullptr) {
    return r;
  }
  r.found = true;
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR text = nullptr;
  if (acc->get_accName(self, &text) == S_OK) r.name = Take(text);
  text = nullptr;
  if (acc->get_accValue(self, &text) == S_OK) r.value = Take(text);
  VARIANT v{};
  if (SUCCEEDED(acc->get_accRole(self, &v)) && v.vt == VT_I4) r.role = v.lVal;
  VariantClear(&v);
  if (SUCCEEDED(acc->get_accState(self, &v)) && v.vt == VT_I4) r.state = v.lVal;
  VariantClear(&v);
  acc->Release();
  return r;
}

std::string Utf8(const std::wstring& w) {
  std::string out(
      static_cast<std::size_t>(WideCharToMultiByte(
          CP_UTF8, 0, w.c_str(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr)),
      '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.c_str(), static_cast<int>(w.size()), out.data(),
                      static_cast<int>(out.size()), nullptr, nullptr);
  return out;
}

BOOL CALLBACK Collect(HWND hwnd, LPARAM lp) {
  reinterpret_cast<std::vector<HWND>*>(lp)->push_back(hwnd);
  return TRUE;
}

// Every child of `parent`, keyed by its control identifier, read and
// printed under `heading`.
std::map<int, Reading> ReadChildren(HWND parent, const char* heading, int idBase, bool dialog) {
  std::vector<HWND> children;
  EnumChildWindows(parent, &Collect, reinterpret_cast<LPARAM>(&children));
  std::map<int, Reading> readings;
  std::printf("oleacc, %s:\n", heading);
  for (HWND hwnd : children) {
    const int id = GetDlgCtrlID(hwnd);
    const int index = id - idBase;
    const int count =
        dialog ? static_cast<int>(DialogElement::kCount) : static_cast<int>(E::kCount);
    std::string element = "(id " + std::to_string(id) + ")";
    if (index > 0 && index < count) {
      element = std::string(dialog ? updtool::Name(static_cast<DialogElement>(index))
                                   : updtool::Name(static_cast<E>(index)));
    }
    const Reading r = Read(hwnd);
    std::printf("  %-13s name=\"%s\" role=%ld state=0x%lx value=\"%s\"%s\n", element.c_str(),
                Utf8(r.name).c_str(), r.role, r.state, Utf8(r.value).c_str(),
                r.found ? "" : " (no object)");
    readings[index] = r;
  }
  std::fflush(stdout);
  return readings;
}

// The indicator pairs: blank, check mark, and the text of the step or row
// each marks.
struct Pair {
  E blank;
  E mark;
  const wchar_t* what;
};
constexpr Pair kPairs[] = {
    {E::Picture1, E::Picture2, L"New Firmware Ver"},
    {E::Picture3, E::Picture4, L"MTD Ver 300"},
    {E::Picture16, E::Picture15, L"MTD Ver 600"},
    {E::Picture5, E::Picture6, L"Transmitting data is prepared."},
    {E::Picture7, E::Picture8, L"The printer changes to the rewrite mode."},
    {E::Picture9, E::Picture10, L"Firmware is transmitted."},
    {E::Picture11, E::Picture12, L"Firmware is written in flash ROM."},
    {E::Picture13, E::Picture14, L"MTD data is transmitted and written."},
};

// Records the live-region announcements of every process, as a screen
// reader receives them: out of context, on a thread of its own that pumps
// its messages.
class Announcements {
 public:
  Announcements() {
    std::promise<void> hooked;
    thread_ = std::thread([this, &hooked] {
      recording_ = this;
      HWINEVENTHOOK hook =
          SetWinEventHook(EVENT_OBJECT_LIVEREGIONCHANGED, EVENT_OBJECT_LIVEREGIONCHANGED, nullptr,
                          &Announcements::Hear, 0, 0, WINEVENT_OUTOFCONTEXT);
      threadId_ = GetCurrentThreadId();
      MSG msg;
      PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the queue exists from here
      hooked.set_value();
      while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
      if (hook != nullptr) UnhookWinEvent(hook);
    });
    hooked.get_future().wait();
  }
  ~Announcements() {
    PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
    thread_.join();
  }
  // The windows announced, in order, and what each showed then.
  std::vector<std::pair<HWND, std::wstring>> Heard() {
    std::lock_guard<std::mutex> lock(mutex_);
    return heard_;
  }

 private:
  static void CALLBACK Hear(HWINEVENTHOOK, DWORD, HWND hwnd, LONG object, LONG child, DWORD,
                            DWORD) {
    if (object != OBJID_CLIENT || child != CHILDID_SELF) return;
    wchar_t text[512] = {};
    DWORD_PTR result = 0;
    SendMessageTimeoutW(hwnd, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 5000,
                        &result);
    std::lock_guard<std::mutex> lock(recording_->mutex_);
    recording_->heard_.emplace_back(hwnd, text);
  }

  static inline Announcements* recording_ = nullptr;
  std::mutex mutex_;
  std::vector<std::pair<HWND, std::wstring>> heard_;
  DWORD threadId_ = 0;
  std::thread thread_;
};

class Accessibility : public UpdToolTest {
 protected:
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    Open(L"a11y-out");
  }
  void TearDown() override { CoUninitialize(); }

  // Each pair tells by the name of its visible picture what it marks and
  // whether it is done; where the picture gives a check box's role, its
  // checked state says the same. `done` is what the window shows.
  void ExpectMarks(const std::map<int, Reading>& readings) {
    for (const Pair& p : kPairs) {
      SCOPED_TRACE(Utf8(p.what));
      const bool done = window_.Done(p.blank, p.mark);
      const E shown = done ? p.mark : p.blank;
      ASSERT_TRUE(window_.Visible(shown));
      const Reading& r = readings.at(static_cast<int>(shown));
      EXPECT_EQ(r.name, std::wstring(p.what) + (done ? L": done" : L": not done"));
      EXPECT_EQ(r.role, ROLE_SYSTEM_CHECKBUTTON);
      EXPECT_EQ((r.state & STATE_SYSTEM_CHECKED) != 0, done);
      EXPECT_EQ(r.state & STATE_SYSTEM_INVISIBLE, 0);
      // The hidden one of the pair is hidden to assistive technology too.
      const E hidden = done ? p.blank : p.mark;
      EXPECT_NE(readings.at(static_cast<int>(hidden)).state & STATE_SYSTEM_INVISIBLE, 0);
    }
  }
  void ExpectBoxesNamed(const std::map<int, Reading>& readings, const wchar_t* progress) {
    EXPECT_EQ(readings.at(static_cast<int>(E::Text1)).name, L"Printer Firm Ver");
    EXPECT_EQ(readings.at(static_cast<int>(E::Text1)).value, window_.Text(E::Text1));
    EXPECT_EQ(readings.at(static_cast<int>(E::Text5)).name, L"Message");
    EXPECT_EQ(readings.at(static_cast<int>(E::Text5)).value, window_.Text(E::Text5));
    EXPECT_EQ(readings.at(static_cast<int>(E::ProgressBar1)).name, L"Progress");
    EXPECT_EQ(readings.at(static_cast<int>(E::ProgressBar1)).value, progress);
    EXPECT_EQ(readings.at(static_cast<int>(E::Command1)).name, L"START");
    EXPECT_EQ(readings.at(static_cast<int>(E::Command2)).name, L"END");
  }
};

TEST_F(Accessibility, MainWindowAtStartUpAndAfterAWholeUpdate) {
  InstallPrinters({{L"HR70 Printer", L"USB001", 0x800}});
  Announcements announcements;
  Launch("bytes_per_second = 500000\n");  // the image takes as long as on a USB link
  FindWindow();
  ASSERT_TRUE(WaitMessage(kReady, 30s)) << Utf8(window_.Text(E::Text5));
  ASSERT_TRUE(WaitFor([&] { return window_.Enabled(E::Command1); }, 30s));
  Shot(L"1-ready");
  const auto ready =
      ReadChildren(window_.Handle(), "start-up", updtool::win32::kControlIdBase, false);
  ExpectBoxesNamed(ready, L"0%");
  ExpectMarks(ready);
  for (const Pair& p : kPairs) EXPECT_FALSE(window_.Done(p.blank, p.mark)) << Utf8(p.what);

  window_.Click(E::Command1);
  // Half way (the flash write, which takes a while): some marks done, some not.
  ASSERT_TRUE(WaitFor([&] { return window_.Progress() >= 40; }, 30s));
  ExpectMarks(
      ReadChildren(window_.Handle(), "during the update", updtool::win32::kControlIdBase, false));
  ASSERT_TRUE(WaitMessage(kComplete, 90s)) << Utf8(window_.Text(E::Text5));
  Shot(L"2-complete");
  const auto complete =
      ReadChildren(window_.Handle(), "after the update", updtool::win32::kControlIdBase, false);
  ExpectBoxesNamed(complete, L"100%");
  ExpectMarks(complete);
  for (const Pair& p : kPairs) EXPECT_TRUE(window_.Done(p.blank, p.mark)) << Utf8(p.what);

  // The message line, and nothing else, announced each message as it came.
  ASSERT_TRUE(WaitFor(
      [&] {
        return !announcements.Heard().empty() && announcements.Heard().back().second == kComplete;
      },
      10s));
  const auto heard = announcements.Heard();
  std::printf("announced:\n");
  for (const auto& [hwnd, text] : heard) {
    std::printf("  %s\n", Utf8(text).c_str());
    EXPECT_EQ(hwnd, GetDlgItem(window_.Handle(),
                               updtool::win32::kControlIdBase + static_cast<int>(E::Text5)));
  }
  const auto announced = [&](const std::wstring& text) {
    return std::count_if(heard.begin(), heard.end(),
                         [&](const auto& h) { return h.second == text; });
  };
  EXPECT_EQ(announced(kReady), 1);
  EXPECT_EQ(announced(kComplete), 1);
  window_.Click(E::Command2);
  EXPECT_EQ(tool_.WaitExit(20s), 0);
}

TEST_F(Accessibility, SelectionDialogIsNamed) {
  InstallPrinters({{L"HR70 Left", L"USB001", 0x800}, {L"HR70 Right", L"USB002", 0x800}});
  Launch("");
  SelectionDialog dialog;
  ASSERT_TRUE(FindSelectionDialog(tool_.Id(), 30s, &dialog));
  const auto readings =
      ReadChildren(dialog.dialog, "printer selection", updtool::win32::kDialogControlIdBase, true);
  EXPECT_EQ(readings.at(static_cast<int>(DialogElement::Combo1)).name, L"Please select printer.");
  EXPECT_EQ(readings.at(static_cast<int>(DialogElement::Combo1)).value, L"HR70 Left");
  EXPECT_EQ(readings.at(static_cast<int>(DialogElement::Command1)).name, L"OK");
  EXPECT_EQ(readings.at(static_cast<int>(DialogElement::Command2)).name, L"Cancel");
  ChooseAndConfirm(dialog, 0);
  FindWindow();
  ASSERT_TRUE(WaitMessage(kReady, 30s));
  window_.Close();
  EXPECT_EQ(tool_.WaitExit(20s), 0);
}

// What the message line announces, through a fake of the system's side
// (wine's property services are a stub, so the window cannot show it).
class FakeLiveRegion : public updtool::win32::LiveRegionSink {
 public:
  explicit FakeLiveRegion(bool polite) : polite_(polite) {}
  bool MarkPolite() override {
    ++marks;
    return polite_;
  }
  void Changed() override { ++changes; }
  int marks = 0;
  int changes = 0;

 private:
  bool polite_;
};

TEST(MessageAnnouncer, AnnouncesEachNewMessageOnce) {
  struct Step {
    std::u16string_view shown;
    int changes;  // announcements so far
  };
  const Step steps[] = {
      {u"", 0},  // an empty line is not news
      {said::kUpdateDue.Utf16(), 1},
      {said::kUpdateDue.Utf16(), 1},  // set again: the same
      {u"", 1},
      {said::kComplete.Utf16(), 2},
      {said::kUpdateDue.Utf16(), 3},  // back to an earlier one: new again
  };
  for (const bool polite : {true, false}) {
    FakeLiveRegion sink(polite);
    updtool::win32::MessageAnnouncer announcer(sink);
    for (const Step& s : steps) {
      announcer.Shown(s.shown);
      EXPECT_EQ(sink.changes, s.changes) << polite;
    }
    // Marked once, before the first announcement, whatever the system said.
    EXPECT_EQ(sink.marks, 1);
    EXPECT_EQ(announcer.Polite(), polite);
  }
}

}  // namespace
}  // namespace e2e
