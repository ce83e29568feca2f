// Form1, the main window's logic: start-up when the window loads, START,
// END and the unload that ends the program.
//
// Load, Click and CloseCommand are the entries the window layer calls. The
// outermost of them catches ProgramEnded (see state/window.h); once the
// program has ended, Ended() is true and every entry does nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "gating/ppos_adjust.h"
#include "state/context.h"

namespace updtool {

// The texts the window has always shown are kept exactly as the printer's
// users know them, spellings included ("botton", "Compleat"; " File Not
// Opend" in transfer/data_file.cpp; the title in state/elements.h): support
// material and habits go by them. Texts added since are ordinary English.
inline constexpr char16_t kNoPrinterMessage[] =
    u"A usable printer is not connected or the power is not on.";
inline constexpr char16_t kRegisterErrorMessage[] = u"Error!";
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

// The question START asks first when the printer's firmware is newer.
Text DowngradeQuestion(const Text& printerVersion, const Text& toolVersion);

// The colour-data version and checksum the printer on `port` reports, as
// start-up reads them back; nothing when either query failed.
struct ColorDataReadBack {
  std::optional<Text> version;
  std::optional<Text> checksum;
  // Both are those of the last table the update writes.
  bool Current(const ToolConstants& k) const;
};
ColorDataReadBack ReadColorData(TkStatApi& api, std::int32_t port);

// What start-up found, for those who report it (tkstat's exit code).
enum class StartupFinding : std::uint8_t {
  kNotRun,        // start-up has not finished
  kPrinterError,  // the status was not accepted (or no port was registered)
  kCurrent,       // firmware and colour data are this release's
  kUpdateDue,     // START writes the firmware and the colour data
  kColorDataDue,  // START writes the colour data only
  kNewer,         // update due, but the printer's firmware is newer: START asks first
  kOtherModel,    // the printer is of another model: nothing is offered
};

// Every text the logic puts on the message line (Text5), for the window
// to size its font so that each shows whole.
std::span<const char16_t* const> MessageLineTexts();

class Form1 final : public Form1Events {
 public:
  explicit Form1(ToolContext& ctx) : ctx_(ctx), module2_(ctx.api, ctx.state) {}

  // Start-up: initial display, printer detection and choice, port
  // registration, status and version check.
  void Load();
  // Command1 runs START, once; Command2 (END) closes the window. A click on
  // a button that the logic has not enabled is dropped.
  void Click(Element button) override;
  // The window's close command closes the window, except while START runs:
  // then it is dropped, unless END is enabled, where it acts as END.
  void CloseCommand() override;

  bool Ended() const { return ended_; }
  StartupFinding Found() const { return found_; }
  // The firmware version start-up read, in the tool's text.
  Text PrinterVersion() { return PrinterText(ctx_, startupVersion_); }
  // The update START ran last (or is running), if START got past its
  // status query.
  const UpdateRecord* LastUpdate() const { return record_ ? &*record_ : nullptr; }
  Module2& PposAdjust() { return module2_; }

 private:
  template <typename Body>
  void Enter(Body&& body);

  void Startup();
  void InitialDisplay();
  // False when the user chose Ignore: no printer is registered then.
  bool DetectPrinters();
  // Whether the printer holds both colour-data tables of this update, read
  // back as the last one the update writes.
  bool ColorDataCurrent();
  void Start();
  // START's update after an accepted status; false where it stopped.
  bool RunUpdate();
  void ShowStartupPrinterError(std::int32_t status);
  // The printer's firmware is newer: whether the user wants it taken back.
  bool ConfirmDowngrade();
  // The update's record: begun once START's status query is accepted (the
  // serial number is read then), finished with its result and appended to
  // the history.
  void BeginRecord();
  void FinishRecord(UpdateResult result);
  void Unload();

  ToolContext& ctx_;
  Module2 module2_;
  bool ended_ = false;
  int depth_ = 0;
  bool starting_ = false;
  // Start-up found the firmware current and the colour data not: START
  // writes the tables only.
  bool colorDataOnly_ = false;
  StartupFinding found_ = StartupFinding::kNotRun;
  // The version start-up read, as the printer sent it.
  Text startupVersion_;
  Text portName_;
  std::optional<UpdateRecord> record_;
  std::uint64_t recordStartMs_ = 0;
};

}  // namespace updtool
