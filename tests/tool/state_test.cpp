#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "fake_window.h"
#include "state/bound_tkstat.h"
#include "state/elements.h"
#include "state/text.h"
#include "state/tool_state.h"

namespace updtool {
namespace {

using testing::FakeWindow;

TEST(ToolState, StartsEmpty) {
  const ToolState s;
  for (const auto& name : s.PrinterName) EXPECT_TRUE(name.empty());
  EXPECT_EQ(s.PrinterCount, 0);
  EXPECT_EQ(s.PrinterIndex, 0);
  EXPECT_EQ(s.port, 0);
  EXPECT_EQ(s.ppos_set, kFalse);
}

// A window reset after use is a new window: elements as designed, logs
// empty, and nothing left of its script (answers, dialog choices, clicks
// at refreshes) or of the handlers it was connected to.
TEST(FakeWindowReset, IsANewWindow) {
  struct Clicks final : Form1Events {
    void Click(Element) override { ++clicks; }
    void CloseCommand() override { ++clicks; }
    int clicks = 0;
  };
  struct Dialog final : PortSettingEvents {
    explicit Dialog(Window& w) : window(w) {}
    void Load() override { window.AddComboItem(u"P"); }
    void OkClick() override { window.UnloadPortSetting(); }
    Window& window;
  };
  // Everything a test can see of a window.
  const auto seen = [](FakeWindow& w) {
    std::string text;
    for (std::size_t i = 0; i < static_cast<std::size_t>(Element::kCount); ++i) {
      const auto& e = w[static_cast<Element>(i)];
      text += Narrow(e.caption) + " " + std::to_string(e.color) + std::to_string(e.bold) +
              std::to_string(e.visible) + std::to_string(e.enabled) + "\n";
    }
    text += std::to_string(w.progress) + " " + std::to_string(static_cast<int>(w.course)) + " " +
            std::to_string(w.refreshes) + " " + std::to_string(w.ended) + " " +
            std::to_string(w.dialogShowings) + " " + std::to_string(w.ComboIndex()) + "\n";
    for (const auto& line : w.log) text += line + "\n";
    for (const auto& m : w.messages) text += Narrow(m) + "\n";
    for (const auto& c : w.comboItems) text += Narrow(c) + "\n";
    return text;
  };

  Clicks clicks;
  FakeWindow used;
  used.Connect(&clicks);
  used.SetCaption(Element::Text5, u"changed");
  used.SetForeColor(Element::Label4, kRed);
  used.SetBold(Element::Label12, true);
  used.SetVisible(Element::Picture1, false);
  used.SetEnabled(Element::Command1, false);
  used.SetProgress(40);
  used.SetUpdateCourse(UpdateCourse::kTrouble);
  used.Answer(MessageAnswer::kRetry);
  used.Answer(MessageAnswer::kIgnore);
  used.MessageBox(u"first", MessageButtons::kAbortRetryIgnore);
  used.ChooseInDialog(0);
  used.ChooseInDialog(std::nullopt);
  Dialog dialog(used);
  used.ShowPortSetting(dialog);
  used.Refresh();
  used.AtRefresh([](const FakeWindow&) { return false; }, Element::Command2);
  used.AtRefresh([](const FakeWindow&) { return true; }, std::nullopt);
  used.EndProgram();
  ASSERT_EQ(clicks.clicks, 0);

  used.Reset();
  FakeWindow fresh;
  EXPECT_EQ(seen(used), seen(fresh));
  // What is left of the script would show in the same uses.
  for (FakeWindow* w : {&used, &fresh}) {
    EXPECT_EQ(w->MessageBox(u"second", MessageButtons::kOk), MessageAnswer::kOk);
    w->Refresh();  // no click at a refresh
    Dialog again(*w);
    EXPECT_NONFATAL_FAILURE(w->ShowPortSetting(again), "unscripted selection dialog");
    EXPECT_NONFATAL_FAILURE(w->Press(Element::Command2), "no handlers connected");
  }
  EXPECT_EQ(clicks.clicks, 0);
  EXPECT_EQ(seen(used), seen(fresh));
}

TEST(Elements, EachCheckMarkSitsOnItsBlank) {
  // Pairs by their blank; the second colour-data row is numbered the other
  // way round.
  const std::map<Element, Element> pairs = {
      {Element::Picture1, Element::Picture2},   {Element::Picture3, Element::Picture4},
      {Element::Picture5, Element::Picture6},   {Element::Picture7, Element::Picture8},
      {Element::Picture9, Element::Picture10},  {Element::Picture11, Element::Picture12},
      {Element::Picture13, Element::Picture14}, {Element::Picture16, Element::Picture15}};
  for (const auto& [blank, mark] : pairs) {
    SCOPED_TRACE(std::string(Name(blank)));
    EXPECT_EQ(Design(blank).kind, ElementKind::kPicture);
    EXPECT_EQ(Design(mark).kind, ElementKind::kCheckMark);
    EXPECT_EQ(Design(blank).left, Design(mark).left);
    EXPECT_EQ(Design(blank).top, Design(mark).top);
  }
  std::set<std::string_view> names;
  for (const auto& d : Form1Design()) EXPECT_TRUE(names.insert(d.name).second) << d.name;
  EXPECT_EQ(Name(Element::ProgressBar1), "ProgressBar1");
  EXPECT_EQ(Name(DialogElement::Combo1), "Combo1");
}

TEST(Text, RepliesAreCutToWhatArrived) {
  const char buf[8] = {'H', 'R', '7', '0', '\r', 0, 'x', 'y'};
  EXPECT_EQ(TakeReply(buf, sizeof buf, 4), u"HR70");
  EXPECT_EQ(TakeReply(buf, sizeof buf, 100), u"HR70\r");  // never past the terminator
  EXPECT_EQ(TakeReply(buf, sizeof buf, 0), u"");
  EXPECT_EQ(TakeReply(buf, sizeof buf, -1), u"");
  EXPECT_EQ(Trim(u"\t HR70  1.30  "), u"\t HR70  1.30");  // spaces only
  EXPECT_EQ(Left(u"HR7", 5), u"HR7");
}

// A loader over a table of functions, counting loads and lookups.
struct TableLoader final : ModuleLoader {
  std::map<std::string, EntryAddress> entries;
  bool loads = true;
  std::vector<std::string> log;

  ModuleHandle Load(const char* fileName) override {
    log.push_back(std::string("load ") + fileName);
    return loads ? this : nullptr;
  }
  EntryAddress Find(ModuleHandle module, const char* name) override {
    EXPECT_EQ(module, this);
    log.push_back(std::string("find ") + name);
    const auto it = entries.find(name);
    return it == entries.end() ? nullptr : it->second;
  }
};

std::int32_t lastPort = 0;
std::int32_t TKSTAT_CALL StatusEntry(std::int32_t port) {
  lastPort = port;
  return 0x10001;
}
std::int32_t TKSTAT_CALL VersionEntry(std::int32_t, char* text) {
  text[0] = 'V';
  text[1] = 0;
  return 7;
}

TEST(BoundTkStat, LoadsAtFirstCallAndBindsEachEntryAtItsOwn) {
  TableLoader loader;
  loader.entries["RnGetStatus"] = reinterpret_cast<EntryAddress>(&StatusEntry);
  loader.entries["RnGetVersion"] = reinterpret_cast<EntryAddress>(&VersionEntry);
  FakeWindow window;
  BoundTkStat api(loader, window);
  EXPECT_TRUE(loader.log.empty());

  EXPECT_EQ(api.RnGetStatus(3), 0x10001);
  EXPECT_EQ(lastPort, 3);
  EXPECT_EQ(api.RnGetStatus(4), 0x10001);
  char text[8] = {};
  EXPECT_EQ(api.RnGetVersion(4, text), 7);
  EXPECT_STREQ(text, "V");
  EXPECT_EQ(api.RnGetVersion(4, text), 7);
  EXPECT_EQ(loader.log,
            (std::vector<std::string>{"load tkstat.dll", "find RnGetStatus", "find RnGetVersion"}));
  EXPECT_TRUE(window.messages.empty());
}

TEST(BoundTkStat, MissingLibraryOrEntryStopsTheProgram) {
  for (const bool libraryLoads : {false, true}) {
    SCOPED_TRACE(libraryLoads);
    TableLoader loader;
    loader.loads = libraryLoads;
    FakeWindow window;
    BoundTkStat api(loader, window);
    EXPECT_THROW(api.RnGetSerialNo(1, nullptr), ProgramEnded);
    EXPECT_TRUE(window.ended);
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_NE(Narrow(window.messages[0]).find(libraryLoads ? "RnGetSerialNo" : "tkstat.dll"),
              std::string::npos);
  }
}

}  // namespace
}  // namespace updtool
