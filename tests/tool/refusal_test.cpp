// What the tool refuses to write: a printer of another model, older
// firmware unless the user asks for it, a damaged firmware image, and data
// files that are not this release's. Each refusal comes before anything
// that changes the printer.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "memory_history.h"
#include "state/text.h"
#include "tool_rig.h"

namespace updtool {
namespace {

using testing::EmulatedTool;
using testing::Install;
using testing::MemoryHistory;
using M = MessageKind;

// Only reads went out: nothing the printer was sent changes it.
bool NothingWritten(const EmulatedTool& t) {
  const auto& log = t.printer.FrameLog();
  return std::all_of(log.begin(), log.end(), [](const std::string& f) {
    for (const char* read : {"STATUS", "INFO/", "TBL_RD/", "MNT_RD/"}) {
      if (f.rfind(std::string("\x1bP") + read, 0) == 0) return true;
    }
    return false;
  });
}

struct VersionCase {
  const char* reported;  // the printer's firmware version
  MessageKind message;
  bool bootLoader = false;
};

TEST(Refusals, VersionTextsAtStartupAndWhatStartDoes) {
  const VersionCase cases[] = {
      {"HR30  1.05", M::kModelError},
      {"HR700  1.30", M::kModelError},
      {"TK_PP 1.00", M::kModelError},  // carried over only by a tool for the HR30
      {"hr70  1.30", M::kUpdateDue},   // the model's word in any case; the version differs
      {"HR70  1.20", M::kUpdateDue},
      {"HR70  1.4", M::kUpdateDue},  // 4 is less than 30
      {"HR70  0.99", M::kUpdateDue},
      {"HR70  1.30A", M::kUpdateDue},  // not "<model> <digits>.<digits>": not compared
      {"HR70 v1.40", M::kUpdateDue},
      {"HR70", M::kUpdateDue},
      {"", M::kUpdateDue, true},  // the boot loader of a cut flash reports no version
      {"HR70  1.40", M::kNewerFirmware},
      {"hr70  1.40", M::kNewerFirmware},
      {"HR70 1.31", M::kNewerFirmware},
      {"HR70  2.0", M::kNewerFirmware},
      {"HR70  1.0300", M::kNewerFirmware},  // 300 is more than 30
      {"HR70  99999999999999999999.0", M::kNewerFirmware},
  };
  for (const VersionCase& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.reported + "\"");
    sim::Scenario s;
    s.initial.firmwareVersion = c.reported;
    s.initial.bootLoader = c.bootLoader ? 1 : 0;
    EmulatedTool t(s);
    Install(t);
    t.rig.form.Load();
    const UpdateModel& m = t.rig.Model();
    const bool offered = c.message != M::kModelError;
    EXPECT_EQ(m.message, c.message);
    EXPECT_EQ(MessageTone(m.message), c.message == M::kModelError ? Tone::kBad : Tone::kGood);
    EXPECT_EQ(m.firmware.printer, Widen(c.reported));
    EXPECT_EQ(m.firmware.printerTone, Tone::kBad);
    EXPECT_EQ(m.buttons.start, offered);
    EXPECT_EQ(m.buttons.end, !offered);
    EXPECT_TRUE(NothingWritten(t));

    // START, on a newer printer answered with Yes.
    if (c.message == M::kNewerFirmware) t.rig.window.Answer(MessageAnswer::kYes);
    t.rig.PressStart();
    if (offered) {
      EXPECT_EQ(m.message, M::kComplete);
      EXPECT_EQ(t.printer.State().firmwareVersion, "HR70  1.30");
      EXPECT_EQ(t.printer.State().bootLoader, 0);
      EXPECT_EQ(t.rig.window.messages.size(), c.message == M::kNewerFirmware ? 1u : 0u);
    } else {
      EXPECT_EQ(m.message, M::kModelError);
      EXPECT_TRUE(NothingWritten(t));
      EXPECT_EQ(t.printer.State().firmwareVersion, c.reported);
      t.rig.PressEnd();
      EXPECT_TRUE(t.rig.form.Ended());
    }
  }
}

TEST(Refusals, ToolForTheHr30TakesItsCarriedOverPrefixes) {
  struct Case {
    const char* reported;
    bool otherModel;
  };
  for (const Case c :
       {Case{"HR30  1.01", false}, Case{"TK_PP 1.00", false}, Case{"TK_CS 1.10", false},
        Case{"tk_pp 1.00", true}, Case{"HR70  1.20", true}}) {
    SCOPED_TRACE(c.reported);
    sim::Scenario s;
    s.initial.firmwareVersion = c.reported;
    ToolConstants k;
    k.targetModel = u"HR30";
    k.firmwareVersion = u"HR30  1.30";
    EmulatedTool t(s, k);
    Install(t);
    t.rig.form.Load();
    EXPECT_EQ(t.rig.Model().message, c.otherModel ? M::kModelError : M::kUpdateDue);
    EXPECT_EQ(t.rig.Model().buttons.start, !c.otherModel);
  }
}

TEST(Refusals, OlderFirmwareOnlyWhenTheUserSaysYes) {
  for (const MessageAnswer answer : {MessageAnswer::kNo, MessageAnswer::kYes}) {
    const bool yes = answer == MessageAnswer::kYes;
    SCOPED_TRACE(yes ? "yes" : "no");
    sim::Scenario s;
    s.initial.firmwareVersion = "HR70  1.40";
    EmulatedTool t(s);
    Install(t);
    MemoryHistory history;
    t.rig.ctx.history = &history;
    t.rig.form.Load();
    const std::size_t calls = t.printer.Transcript().size();
    const std::size_t logged = t.rig.window.log.size();
    t.rig.window.Answer(answer);
    t.rig.PressStart();

    ASSERT_EQ(t.rig.window.messages.size(), 1u);
    EXPECT_EQ(t.rig.window.messages[0],
              u"The printer has HR70  1.40, newer than HR70  1.30. Install HR70  1.30?");
    if (!yes) {
      // Asked before the status query and before the window changes: the
      // question is all that happened.
      EXPECT_EQ(t.printer.Transcript().size(), calls);
      EXPECT_EQ(t.rig.window.log.size(), logged + 2);  // the click and the question
      EXPECT_EQ(t.rig.Model().message, M::kNewerFirmware);
      EXPECT_TRUE(t.rig.Model().buttons.start);
      EXPECT_TRUE(history.records.empty());
      EXPECT_EQ(t.printer.State().firmwareVersion, "HR70  1.40");
      continue;
    }
    EXPECT_EQ(t.rig.Model().message, M::kComplete);
    EXPECT_EQ(t.printer.State().firmwareVersion, "HR70  1.30");
    ASSERT_EQ(history.records.size(), 1u);
    EXPECT_TRUE(history.records[0].downgrade);
    EXPECT_EQ(history.records[0].firmwareBefore, u"HR70  1.40");
  }

  // An update forward is no downgrade.
  EmulatedTool t;
  Install(t);
  MemoryHistory history;
  t.rig.ctx.history = &history;
  t.rig.form.Load();
  t.rig.PressStart();
  ASSERT_EQ(history.records.size(), 1u);
  EXPECT_FALSE(history.records[0].downgrade);
  EXPECT_TRUE(t.rig.window.messages.empty());
}

// A small sound image: header, two data records, termination.
std::vector<std::string> ImageLines() {
  std::vector<std::string> lines = {
      sim::SRecord('0', 0, 2, "HR70  1.30"),
      sim::SRecord('1', 0x0000, 2, "0123456789abcdef"),
      sim::SRecord('1', 0x0010, 2, "fedcba9876543210"),
      sim::SRecord('9', 0, 2, ""),
  };
  return lines;
}

std::string Join(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += l;
  return all;
}

TEST(Refusals, DamagedImagesAreRefusedWithTheLineAndNothingIsSent) {
  struct Case {
    const char* name;
    std::string image;
    const char* message;
  };
  const auto edited = [](auto edit) {
    std::vector<std::string> lines = ImageLines();
    edit(lines);
    return Join(lines);
  };
  const std::string sound = Join(ImageLines());
  const Case cases[] = {
      {"a hex digit changed", edited([](auto& l) { l[2][12] = l[2][12] == '0' ? '1' : '0'; }),
       "HR70_0130.S: line 3: wrong checksum"},
      {"cut at the end of a line", edited([](auto& l) { l.pop_back(); }),
       "HR70_0130.S: line 3: no termination record"},
      {"cut in the middle of a line", sound.substr(0, sound.size() - 20),
       "HR70_0130.S: line 3: byte count does not match the line"},
      {"an S4 record", edited([](auto& l) { l[1][1] = '4'; }),
       "HR70_0130.S: line 2: unknown record type"},
      {"a blank line among the records", edited([](auto& l) { l.insert(l.begin() + 2, "\r\n"); }),
       "HR70_0130.S: line 3: blank line before the termination record"},
      {"a record after the termination", edited([](auto& l) { l.push_back(l[1]); }),
       "HR70_0130.S: line 5: record after the termination record"},
      {"no data record", edited([](auto& l) { l.erase(l.begin() + 1, l.begin() + 3); }),
       "HR70_0130.S: line 2: no data record"},
      {"text, not records", "HR70 firmware 1.30\r\n" + sound,
       "HR70_0130.S: line 1: not an S-record"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::Scenario s;
    s.checkRecords = false;  // the printer would take it: the tool refuses on its own
    EmulatedTool t(s);
    testing::SampleFiles f;
    f.firmware = c.image;
    // Even as the release's own file, a damaged image is refused.
    Install(t, f);
    t.rig.form.Load();
    t.rig.PressStart();
    const UpdateModel& m = t.rig.Model();
    ASSERT_EQ(t.rig.window.messages.size(), 1u);
    EXPECT_EQ(Narrow(t.rig.window.messages[0]), c.message);
    EXPECT_EQ(m.message, M::kDataFileError);
    EXPECT_EQ(MessageTone(m.message), Tone::kBad);
    EXPECT_NE(testing::StateOf(m, Step::kPrepare), StepState::kDone);
    EXPECT_TRUE(m.buttons.end);
    EXPECT_TRUE(NothingWritten(t));
  }

  // Sound images of every form are taken and sent as they are.
  const std::string lf = [&] {
    std::string s = sound;
    s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
    return s;
  }();
  std::string lower = sound;
  std::transform(lower.begin() + 1, lower.end(), lower.begin() + 1,
                 [](char ch) { return ch >= 'A' && ch <= 'F' ? static_cast<char>(ch + 32) : ch; });
  for (const std::string& image :
       {sound, lf, sound.substr(0, sound.size() - 2), lower, sound + "\r\n\r\n",
        edited([](auto& l) { l.insert(l.end() - 1, sim::SRecord('5', 2, 2, "")); }),
        edited([](auto& l) {
          l.insert(l.begin() + 1, sim::SRecord('2', 0x20000, 3, "S2 data"));
          l.insert(l.begin() + 1, sim::SRecord('3', 0x3000000, 4, "S3 data"));
        })}) {
    SCOPED_TRACE(image);
    EmulatedTool t;
    testing::SampleFiles f;
    f.firmware = image;
    Install(t, f);
    t.rig.form.Load();
    t.rig.PressStart();
    EXPECT_TRUE(t.rig.window.messages.empty());
    EXPECT_EQ(t.rig.Model().message, M::kComplete);
  }
}

TEST(Refusals, FilesThatAreNotTheReleasesAreRefusedAndTheTablesKept) {
  const testing::SampleFiles release;
  struct Case {
    const char* name;
    const char* file;
    std::string bytes;
  };
  // One hex digit of a data record in lower case: the same records, sound,
  // but not the release's bytes.
  std::string changedImage = release.firmware;
  const std::size_t digit = changedImage.find_first_of("ABCDEF", changedImage.find("\nS1") + 9);
  changedImage[digit] = static_cast<char>(changedImage[digit] + ('a' - 'A'));
  std::string changed300 = release.mtd300;
  changed300[100] = static_cast<char>(changed300[100] ^ 1);
  const Case cases[] = {
      {"image changed", "HR70_0130.S", changedImage},
      {"image longer", "HR70_0130.S", release.firmware + "\n"},  // a blank line at the end
      {"300 table changed", "HR70_300_0130.MTD", changed300},
      {"300 table longer", "HR70_300_0130.MTD", release.mtd300 + "x"},
      {"600 table changed", "HR70_600_0130.MTD", release.mtd600.substr(1) + "x"},
      {"600 table longer", "HR70_600_0130.MTD", release.mtd600 + std::string(1, '\0')},
      {"300 table under the 600 name", "HR70_600_0130.MTD", release.mtd300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::Scenario s;
    // What the printer holds: the tables of the release before.
    s.initial.tables = {{"HR70_300_0120.MTD", "old 300"}, {"HR70_600_0120.MTD", "old 600"}};
    s.initial.currentTable = "HR70_600_0120.MTD";
    EmulatedTool t(s);
    Install(t, release);
    t.rig.files.Write(c.file, c.bytes);
    t.rig.form.Load();
    t.rig.PressStart();
    ASSERT_EQ(t.rig.window.messages.size(), 1u);
    EXPECT_EQ(t.rig.window.messages[0], Widen(c.file) + u" is not the file of release HR70  1.30.");
    EXPECT_EQ(t.rig.Model().message, M::kDataFileError);
    EXPECT_TRUE(NothingWritten(t));
    EXPECT_EQ(t.printer.State().tables, s.initial.tables);
    EXPECT_EQ(t.printer.State().firmwareVersion, "HR70  1.20");
  }
}

}  // namespace
}  // namespace updtool
