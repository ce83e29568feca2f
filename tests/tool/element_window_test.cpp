// How a window built of the design's elements shows the model: each part of
// the model on its own elements, in the texts and colours the technician
// reads. The logic's tests check the model; this is where the elements are.
#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>

#include "fake_window.h"
#include "messages.h"
#include "window/layout.h"

namespace updtool {
namespace {

using testing::FakeWindow;
using E = Element;

// Changed walks the elements by casting 0 to kCount - 1, so this holds only while Element's values
// run from zero without gaps and kCount stays last.
constexpr std::size_t kElementCount = static_cast<std::size_t>(Element::kCount);

// Compares the five fields Changed looks at; a field added to ElementState but not compared here
// would go unnoticed by every confinement check below.
bool operator==(const ElementWindow::ElementState& a, const ElementWindow::ElementState& b) {
  return a.caption == b.caption && a.color == b.color && a.bold == b.bold &&
         a.visible == b.visible && a.enabled == b.enabled;
}

// The elements `w` shows otherwise than a window that has been shown nothing.
std::set<Element> Changed(const FakeWindow& w) {
  // A new window each call gives the baseline, so Changed reports every element the calls on `w`
  // have left different from the start, including ones later set back. Elements that end up as
  // they began are not reported.
  const FakeWindow fresh;
  std::set<Element> changed;
  for (std::size_t i = 0; i < kElementCount; ++i) {
    const auto e = static_cast<Element>(i);
    // Written as a negated == because this file defines only operator== for ElementState.
    if (!(w[e] == fresh[e])) changed.insert(e);
  }
  return changed;
}

struct ToneCase {
  Tone tone;
  Color color;
};
// The tone-to-colour mapping both row tests expect. Each row test loops over all three entries, so
// every tone is checked on every coloured element.
constexpr ToneCase kTones[] = {{Tone::kPlain, kBlack}, {Tone::kGood, kBlue}, {Tone::kBad, kRed}};

// Five steps times four states gives twenty cases, each on a fresh window, so Changed sees only
// what one ShowStep call did.
TEST(ElementWindow, EachStepStateAsItsLabelAndCheckMark) {
  struct StepElements {
    Step step;
    Element label, blank, mark;
  };
  const StepElements steps[] = {
      {Step::kPrepare, E::Label12, E::Picture5, E::Picture6},
      {Step::kRewriteMode, E::Label13, E::Picture7, E::Picture8},
      {Step::kTransmit, E::Label14, E::Picture9, E::Picture10},
      {Step::kFlashWrite, E::Label15, E::Picture11, E::Picture12},
      {Step::kColorData, E::Label16, E::Picture13, E::Picture14},
  };
  // `bold` is expected on the label. `marked` decides which of the two pictures is visible.
  struct StateCase {
    StepState state;
    bool bold;
    bool marked;
  };
  // A failed step stays marked as the one under way, without a check mark.
  const StateCase states[] = {{StepState::kPending, false, false},
                              {StepState::kCurrent, true, false},
                              {StepState::kDone, false, true},
                              {StepState::kFailed, true, false}};
  for (const StepElements& s : steps) {
    for (const StateCase& c : states) {
      SCOPED_TRACE(std::string(Name(s.label)) + " state " +
                   std::to_string(static_cast<int>(c.state)));
      FakeWindow w;
      w.ShowStep(s.step, c.state);
      EXPECT_EQ(w[s.label].bold, c.bold);
      // The label keeps the design's text in every state; only its weight carries the state.
      EXPECT_EQ(w[s.label].caption, Design(s.label).content);
      // The blank and the check-mark pictures swap visibility, so exactly one of them is shown in
      // each case.
      EXPECT_EQ(w[s.blank].visible, !c.marked);
      EXPECT_EQ(w[s.mark].visible, c.marked);
      for (const Element e : Changed(w)) {
        EXPECT_TRUE(e == s.label || e == s.blank || e == s.mark) << Name(e) << " changed";
      }
    }
  }
}

// Three tones times done or not gives six cases.
TEST(ElementWindow, FirmwareRow) {
  for (const ToneCase& t : kTones) {
    for (const bool done : {false, true}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(t.tone)) + (done ? " done" : ""));
      FakeWindow w;
      w.ShowFirmwareRow({u"HR70  1.30", u"HR70  1.20", t.tone, done});
      EXPECT_EQ(w[E::Label4].caption, u"HR70  1.30");  // the release's
      EXPECT_EQ(w[E::Text1].caption, u"HR70  1.20");   // the printer's
      // Only the printer's version is coloured by the tone; the release's version is checked for
      // its text alone.
      EXPECT_EQ(w[E::Text1].color, t.color);
      // Picture1 is the blank and Picture2 the check mark, swapping as in the step rows.
      EXPECT_EQ(w[E::Picture1].visible, !done);
      EXPECT_EQ(w[E::Picture2].visible, done);
      for (const Element e : Changed(w)) {
        EXPECT_TRUE(e == E::Label4 || e == E::Text1 || e == E::Picture1 || e == E::Picture2)
            << Name(e) << " changed";
      }
    }
  }
}

// Two tables times three version tones times three checksum tones times read or not gives
// thirty-six cases.
TEST(ElementWindow, TableRows) {
  struct TableElements {
    ColorTable table;
    Element version, checksum, blank, mark;
  };
  // The second row's check mark has the lower number.
  const TableElements tables[] = {
      {ColorTable::kFirst, E::Label5, E::Label6, E::Picture3, E::Picture4},
      {ColorTable::kSecond, E::Label11, E::Label18, E::Picture16, E::Picture15},
  };
  for (const TableElements& r : tables) {
    for (const ToneCase& version : kTones) {
      for (const ToneCase& checksum : kTones) {
        for (const bool read : {false, true}) {
          SCOPED_TRACE(std::string(Name(r.version)) + " tones " +
                       std::to_string(static_cast<int>(version.tone)) + "/" +
                       std::to_string(static_cast<int>(checksum.tone)) + (read ? " read" : ""));
          FakeWindow w;
          // Done goes with a read checksum, as the logic shows it.
          w.ShowTableRow(r.table,
                         {u"HR70_300_0130.MTD", version.tone, u"FC36", read, checksum.tone, read});
          EXPECT_EQ(w[r.version].caption, u"HR70_300_0130.MTD");
          EXPECT_EQ(w[r.version].color, version.color);
          EXPECT_EQ(w[r.checksum].caption, u"FC36");
          EXPECT_EQ(w[r.checksum].color, checksum.color);
          // The checksum stays greyed until it has been read, so `enabled` follows `read`.
          EXPECT_EQ(w[r.checksum].enabled, read);  // the release's, greyed
          EXPECT_EQ(w[r.blank].visible, !read);
          // For kSecond this is Picture15, per the table's note above.
          EXPECT_EQ(w[r.mark].visible, read);
          for (const Element e : Changed(w)) {
            EXPECT_TRUE(e == r.version || e == r.checksum || e == r.blank || e == r.mark)
                << Name(e) << " changed";
          }
        }
      }
    }
  }
}

// Each message kind is shown on the single line Text5, blue for the informational kinds and red
// for the errors.
TEST(ElementWindow, EachMessageInItsTextAndColour) {
  struct Case {
    MessageKind kind;
    std::u16string_view text;
    Color color;
  };
  const Case cases[] = {
      {MessageKind::kNone, u"", kBlue},
      {MessageKind::kUpToDate, testing::kUpToDate.Utf16(), kBlue},
      {MessageKind::kUpdateDue, testing::kUpdateDue.Utf16(), kBlue},
      {MessageKind::kColorDataDue, testing::kColorDataDue.Utf16(), kBlue},
      {MessageKind::kNewerFirmware, testing::kNewerFirmware.Utf16(), kBlue},
      {MessageKind::kModelError, testing::kModelError.Utf16(), kRed},
      {MessageKind::kPrinterError, testing::kPrinterError.Utf16(), kRed},
      {MessageKind::kMedia, testing::kMedia.Utf16(), kRed},
      {MessageKind::kComplete, testing::kComplete.Utf16(), kBlue},
      {MessageKind::kSystemError, testing::kSystemError.Utf16(), kRed},
      {MessageKind::kNoRestart, testing::kNoRestart.Utf16(), kRed},
      {MessageKind::kDataFileError, testing::kDataFileError.Utf16(), kRed},
      {MessageKind::kRewriteModeError, testing::kRewriteModeError.Utf16(), kRed},
      {MessageKind::kTransmitError, testing::kTransmitError.Utf16(), kRed},
      {MessageKind::kVersionError, testing::kVersionError.Utf16(), kRed},
      {MessageKind::kColorDataError, testing::kColorDataError.Utf16(), kRed},
      {MessageKind::kPrintPositionError, testing::kPrintPositionError.Utf16(), kRed},
  };
  // Adding a MessageKind without a row here stops the build instead of leaving the new kind
  // untested.
  static_assert(std::size(cases) == static_cast<std::size_t>(MessageKind::kCount),
                "a message kind without its text here");
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    // After another message, so that the line changes either way.
    FakeWindow w;
    // For kComplete the earlier message is kMedia, which is red. Showing kComplete then has to
    // change both the text and the colour to blue. For kNone the line has to be emptied.
    w.ShowMessage(c.kind == MessageKind::kComplete ? MessageKind::kMedia : MessageKind::kComplete);
    w.ShowMessage(c.kind);
    // Text converts the expected view into the caption's type before comparing.
    EXPECT_EQ(w[E::Text5].caption, Text(c.text));
    EXPECT_EQ(w[E::Text5].color, c.color);
    // Only the message line may differ from a fresh window.
    for (const Element e : Changed(w)) EXPECT_EQ(e, E::Text5) << Name(e) << " changed";
  }
}

TEST(ElementWindow, TitleAndButtons) {
  FakeWindow w;
  w.ShowTitle(u"HR30 Version Up Tool");
  EXPECT_EQ(w[E::Form1].caption, u"HR30 Version Up Tool");
  // Disabling Start leaves Command2 enabled. Command2 starts enabled, as the last check shows.
  w.ShowButton(Button::kStart, false);
  EXPECT_FALSE(w[E::Command1].enabled);
  EXPECT_TRUE(w[E::Command2].enabled);
  w.ShowButton(Button::kEnd, false);
  // After disabling End and enabling Start, Command1 is back as it began, so Changed leaves it
  // out. Command2, now disabled, is reported.
  w.ShowButton(Button::kStart, true);
  EXPECT_TRUE(w[E::Command1].enabled);
  EXPECT_FALSE(w[E::Command2].enabled);
  EXPECT_EQ(Changed(w), (std::set<Element>{E::Form1, E::Command2}));
}

// The implementation is handed only what changes an element: showing the
// same again must not repaint or announce it again.
TEST(ElementWindow, ShowingTheSameAgainChangesNothing) {
  // The first round puts every kind of element into a non-initial state, so the repeat has
  // something it could wrongly redraw.
  FakeWindow w;
  w.ShowMessage(MessageKind::kComplete);
  w.ShowStep(Step::kTransmit, StepState::kDone);
  w.ShowFirmwareRow({u"HR70  1.30", u"HR70  1.30", Tone::kGood, true});
  w.ShowTableRow(ColorTable::kSecond,
                 {u"HR70_600_0130.MTD", Tone::kPlain, u"8D66", true, Tone::kGood, true});
  w.ShowButton(Button::kEnd, false);
  // The log length after the first round. Any entry the identical second round adds would be a
  // repaint or announcement of an element that did not change.
  const std::size_t logged = w.log.size();
  w.ShowMessage(MessageKind::kComplete);
  w.ShowStep(Step::kTransmit, StepState::kDone);
  w.ShowFirmwareRow({u"HR70  1.30", u"HR70  1.30", Tone::kGood, true});
  w.ShowTableRow(ColorTable::kSecond,
                 {u"HR70_600_0130.MTD", Tone::kPlain, u"8D66", true, Tone::kGood, true});
  w.ShowButton(Button::kEnd, false);
  // The repeat uses the very same arguments, so the log must not have grown.
  EXPECT_EQ(w.log.size(), logged);
}

}  // namespace
}  // namespace updtool
