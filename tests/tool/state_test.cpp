/*
 * Tests the tool's state and its support pieces, each on its own. ToolState must start empty, and
 * each check-mark element must sit on its own blank picture, with no design name used twice. The
 * reply and trimming helpers must cut text to what arrived. BoundTkStat must load its library only
 * at the first call and look up each entry only once. The TableLoader fake logs every load and
 * lookup, which is how the loading order is checked.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "fake_window.h"
#include "state/bound_tkstat.h"
#include "state/text.h"
#include "state/tool_state.h"
#include "window/layout.h"

namespace updtool {
namespace {

using testing::FakeWindow;

TEST(ToolState, StartsEmpty) {
  const ToolState s;
  for (const auto& name : s.PrinterName) EXPECT_TRUE(name.empty());
  EXPECT_EQ(s.PrinterCount, 0);
  EXPECT_EQ(s.PrinterIndex, 0);
  EXPECT_EQ(s.port, 0);
  EXPECT_FALSE(s.ppos_set);
}

// The last pair is checked on purpose: Picture16 is the blank and Picture15 its mark.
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
  // insert returns false for a name it has already seen, so a repeated design name fails here and
  // the failure names it.
  for (const auto& d : Form1Design()) EXPECT_TRUE(names.insert(d.name).second) << d.name;
  EXPECT_EQ(Name(Element::ProgressBar1), "ProgressBar1");
  EXPECT_EQ(Name(DialogElement::Combo1), "Combo1");
}

TEST(Text, RepliesAreCutToWhatArrived) {
  // The zero byte at index 5 ends the reply, so the bytes after it must never show up.
  const char buf[8] = {'H', 'R', '7', '0', '\r', 0, 'x', 'y'};
  EXPECT_EQ(TakeReply(buf, sizeof buf, 4), u"HR70");
  EXPECT_EQ(TakeReply(buf, sizeof buf, 100), u"HR70\r");  // never past the terminator
  EXPECT_EQ(TakeReply(buf, sizeof buf, 0), u"");
  EXPECT_EQ(TakeReply(buf, sizeof buf, -1), u"");
  // The leading tab and space stay; only the two trailing spaces go.
  EXPECT_EQ(Trim(u"\t HR70  1.30  "), u"\t HR70  1.30");  // spaces only
  // A count longer than the text gives back the whole text.
  EXPECT_EQ(Left(u"HR7", 5), u"HR7");
}

// A loader over a table of functions, counting loads and lookups.
struct TableLoader final : ModuleLoader {
  std::map<std::string, EntryAddress> entries;
  // Setting this to false makes Load fail, standing in for a library that cannot be found.
  bool loads = true;
  std::vector<std::string> log;

  ModuleHandle Load(const char* fileName) override {
    log.push_back(std::string("load ") + fileName);
    // The loader returns itself as the module handle, so Find can check that it was handed the
    // handle Load gave.
    return loads ? this : nullptr;
  }
  EntryAddress Find(ModuleHandle module, const char* name) override {
    EXPECT_EQ(module, this);
    log.push_back(std::string("find ") + name);
    const auto it = entries.find(name);
    return it == entries.end() ? nullptr : it->second;
  }
};

// Set by StatusEntry so the test can see which port reached the bound function.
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
  BoundTkStat api(loader);
  // Constructing the binding must not touch the loader.
  EXPECT_TRUE(loader.log.empty());

  EXPECT_EQ(api.RnGetStatus(3), 0x10001);
  EXPECT_EQ(lastPort, 3);
  EXPECT_EQ(api.RnGetStatus(4), 0x10001);
  char text[8] = {};
  EXPECT_EQ(api.RnGetVersion(4, text), 7);
  EXPECT_STREQ(text, "V");
  EXPECT_EQ(api.RnGetVersion(4, text), 7);
  // There are two calls to each entry but only one load and one lookup per entry, so the first
  // bound address is reused.
  EXPECT_EQ(loader.log,
            (std::vector<std::string>{"load tkstat.dll", "find RnGetStatus", "find RnGetVersion"}));
}

TEST(BoundTkStat, MissingLibraryOrEntryIsReportedWithWhatToSay) {
  for (const bool libraryLoads : {false, true}) {
    SCOPED_TRACE(libraryLoads);
    TableLoader loader;
    loader.loads = libraryLoads;
    BoundTkStat api(loader);
    try {
      api.RnGetSerialNo(1, nullptr);
      ADD_FAILURE() << "no LibraryUnbound";
    } catch (const LibraryUnbound& e) {
      // With no library, the error must name tkstat.dll; with the library loaded but the entry
      // missing, it must name the entry.
      EXPECT_NE(Narrow(e.said).find(libraryLoads ? "RnGetSerialNo" : "tkstat.dll"),
                std::string::npos);
    }
  }
}

}  // namespace
}  // namespace updtool
