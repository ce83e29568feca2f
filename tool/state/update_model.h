// The model of the update that the logic owns: what the release installs,
// what the printer read back, where each step stands, the message line,
// the buttons and the progress. The logic changes it only through
// UpdateView, which hands each change to the window; the logic compares the
// printer's replies with the release's values and never reads a window.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "state/tool_state.h"

namespace updtool {

// The steps of an update as the window lists them.
enum class Step : std::uint8_t {
  kPrepare,      // the data files are read and checked
  kRewriteMode,  // the printer enters its update mode
  kTransmit,     // the firmware image goes out
  kFlashWrite,   // the printer writes it into flash and restarts
  kColorData,    // both colour-data tables are written and read back
  kCount
};
inline constexpr std::size_t kStepCount = static_cast<std::size_t>(Step::kCount);

// Each step's line, as the technician reads it.
inline constexpr std::array<std::u16string_view, kStepCount> kStepTexts{
    u"Transmitting data is prepared.",
    u"The printer changes to the rewrite mode.",
    u"Firmware is transmitted.",
    u"Firmware is written in flash ROM.",
    u"MTD data is transmitted and written.",
};
constexpr std::u16string_view StepText(Step s) {
  return kStepTexts[static_cast<std::size_t>(s)];
}

// kCurrent: under way. kFailed: the update stopped there; the step stays
// marked as the one under way and gets no check mark.
enum class StepState : std::uint8_t { kPending, kCurrent, kDone, kFailed };

// How a read-back value shows: as read (plain), confirmed, or wrong.
enum class Tone : std::uint8_t { kPlain, kGood, kBad };

enum class Button : std::uint8_t { kStart, kEnd };

// The firmware row: the version the release installs, the one the printer
// reports (its reply as received, one unit per byte) and whether the row
// is done.
struct FirmwareRow {
  Text release;
  Text printer;
  Tone printerTone = Tone::kPlain;
  bool done = false;
};

// A colour-data table's row: its version (the data file's name) and
// checksum, the release's until the printer's read-back replaces them.
struct TableRow {
  Text version;
  Tone versionTone = Tone::kPlain;
  Text checksum;
  bool checksumRead = false;  // false: the release's, shown greyed
  Tone checksumTone = Tone::kPlain;
  bool done = false;
};

enum class ColorTable : std::uint8_t { kFirst, kSecond };  // the 300 table, then the 600 table

// What the message line says.
enum class MessageKind : std::uint8_t {
  kNone,
  kUpToDate,
  kUpdateDue,
  kColorDataDue,
  kNewerFirmware,
  kModelError,
  kPrinterError,
  kMedia,
  kComplete,
  kSystemError,
  kNoRestart,
  kDataFileError,
  kRewriteModeError,
  kTransmitError,
  kVersionError,
  kColorDataError,
  kPrintPositionError,
  kCount
};

// The texts the window has always shown are kept exactly as the printer's
// users know them, spellings included ("botton", "Compleat"; " File Not
// Opend" in transfer/data_file.cpp; the title in state/tool_state.h):
// support material and habits go by them. Texts added since are ordinary
// English.
inline constexpr char16_t kUpToDateMessage[] = u"** Firmware is already written.**     Please END.";
inline constexpr char16_t kUpdateDueMessage[] = u"** Firmware Update.**   Push START button.";
inline constexpr char16_t kPrinterErrorMessage[] = u"** Printer error **     Push END botton.";
inline constexpr char16_t kMediaMessage[] = u"* Error * Push END botton & Please attach the Media.";
inline constexpr char16_t kCompleteMessage[] = u"** Compleat **     Push END button.";
// The firmware is current but the colour data is not (an update that was
// interrupted after the flash): START writes the tables only.
inline constexpr char16_t kColorDataDueMessage[] = u"** MTD data update.**   Push START button.";
// The printer is of a model this tool is not built for: nothing is offered.
inline constexpr char16_t kModelErrorMessage[] = u"** Printer model error **     Push END button.";
// The printer's firmware is newer than the tool's: START asks before it
// takes the printer back.
inline constexpr char16_t kNewerFirmwareMessage[] =
    u"** Newer firmware in printer **  Push START button.";
inline constexpr char16_t kSystemErrorMessage[] = u"** SYSTEM ERROR ** Turn off the Printer. ";
// Short enough to show whole on the message line.
inline constexpr char16_t kNoRestartMessage[] = u"** No reply for 10 minutes **  Push END button.";
inline constexpr char16_t kDataFileErrorMessage[] = u"** Data file error **     Push END button.";
inline constexpr char16_t kRewriteModeErrorMessage[] =
    u"** Rewrite mode error **     Push END button.";
inline constexpr char16_t kTransmitErrorMessage[] =
    u"** Firmware transmit error **     Push END button.";
inline constexpr char16_t kVersionErrorMessage[] =
    u"** Firmware version error **     Push END button.";
inline constexpr char16_t kColorDataErrorMessage[] = u"** MTD data error **     Push END button.";
// The firmware and both tables are in, but the print position was not
// carried over: the printer would print off by the shift until it is set.
inline constexpr char16_t kPrintPositionErrorMessage[] =
    u"** Installed; set the print position by hand **";

const char16_t* MessageText(MessageKind kind);
// Errors show in red, everything else in blue.
Tone MessageTone(MessageKind kind);
// Every text the message line can show, for the window to fit them all.
std::span<const char16_t* const> MessageLineTexts();

// Where START's update stands, for the system around the window: while it
// runs (kRunning, kTrouble) the PC does not go to sleep and a shutdown is
// held off with a reason; the taskbar button shows the progress bar's
// value, red while something has gone wrong (kTrouble: the update waits on
// the printer; kStopped: it stopped at a failure), and nothing once the
// update has ended well (kDone).
enum class UpdateCourse : std::uint8_t { kIdle, kRunning, kTrouble, kStopped, kDone };

struct ButtonStates {
  bool start = false;
  bool end = false;
};

struct UpdateModel {
  Text title;
  FirmwareRow firmware;
  std::array<TableRow, 2> tables{};
  std::array<StepState, kStepCount> steps{};
  MessageKind message = MessageKind::kNone;
  // START and END as the logic last set them; the logic acts on a click
  // only when it has itself enabled that button.
  ButtonStates buttons;
  std::int32_t progress = 0;  // 0 to 100
  UpdateCourse course = UpdateCourse::kIdle;

  StepState& StepOf(Step s) { return steps[static_cast<std::size_t>(s)]; }
  TableRow& Table(ColorTable t) { return tables[t == ColorTable::kFirst ? 0 : 1]; }
};

// A text the window shows beside the fixed ones, for it to fit before it
// opens: the release's values in their rows, and the message line's texts.
enum class ShownPart : std::uint8_t {
  kFirmwareRelease,
  kTableVersion1,
  kTableChecksum1,
  kTableVersion2,
  kTableChecksum2,
  kMessageLine,
};
struct ShownText {
  ShownPart part;
  Text text;
};
std::vector<ShownText> TextsToShow(const ToolConstants& constants);

}  // namespace updtool
