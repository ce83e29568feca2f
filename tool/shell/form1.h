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
#include "shell/inspection.h"
#include "state/context.h"

namespace updtool {

// Message boxes of start-up (the message line's texts are in
// state/update_model.h).
inline constexpr char16_t kNoPrinterMessage[] =
    u"A usable printer is not connected or the power is not on.";
inline constexpr char16_t kRegisterErrorMessage[] = u"Error!";

// The question START asks first when the printer's firmware is newer.
Text DowngradeQuestion(const Text& printerVersion, const Text& toolVersion);

class Form1 final : public Form1Events {
 public:
  explicit Form1(ToolContext& ctx) : ctx_(ctx), module2_(ctx.printer) {}

  // Each entry returns what has come of the run so far.
  // Start-up: initial display, printer detection and choice, port
  // registration, status and version check.
  Outcome Load();
  // START runs the update, once; END closes the window. A click on a button
  // that the logic has not enabled is dropped.
  Outcome Click(Button button) override;
  // The window's close command closes the window, except while START runs:
  // then it is dropped, unless END is enabled, where it acts as END.
  Outcome CloseCommand() override;

  bool Ended() const { return ended_; }
  // What the message box said that came with the end of the program, if
  // one did (the library that could not be bound).
  const Text& EndedSaying() const { return endedSaying_; }
  const UpdateModel& Model() const { return ctx_.view.Model(); }
  // What start-up found of the printer.
  const Inspection& Found() const { return found_; }
  // The update START ran last (or is running), if START got past its
  // status query.
  const UpdateRecord* LastUpdate() const { return record_ ? &*record_ : nullptr; }
  Module2& PposAdjust() { return module2_; }
  // Writes the event of the run's outcome, once, where there is one.
  // Form1 does so as each outcome becomes final; a caller that leaves the
  // run where it stands (tkstat, which does not take a newer printer back)
  // calls it for the outcome so far.
  void ReportOutcome();

 private:
  template <typename Body>
  Outcome Enter(Body&& body);

  void Startup();
  void InitialDisplay();
  // False when the user chose Ignore: no printer is registered then.
  bool DetectPrinters();
  // The printer to work with (chosen in the dialog when there are several)
  // and its port registered with the library; ends the program when the
  // library refuses the port.
  void RegisterPort();
  // The firmware is current: the colour data is offered if it is not.
  void OfferColorData();
  // The firmware is not this release's: START is offered, unless the
  // printer is of another model.
  void OfferFirmware();
  void Start();
  // The printer's status was not accepted: the message, END enabled.
  void ShowPrinterError(PrinterStatus status);
  // The printer's firmware is newer: whether the user wants it taken back.
  bool ConfirmDowngrade();
  // The update's record: begun once START's status query is accepted (the
  // serial number is read then), finished with its result and appended to
  // the history.
  void BeginRecord();
  void FinishRecord(UpdateResult result);
  void Report(EventId id);
  void Unload();

  ToolContext& ctx_;
  Module2 module2_;
  bool ended_ = false;
  int depth_ = 0;
  bool starting_ = false;
  // Start-up found the firmware current and the colour data not: START
  // writes the tables only.
  bool colorDataOnly_ = false;
  // Start-up found the printer's firmware newer: START asks first.
  bool newer_ = false;
  Outcome outcome_ = Outcome::kPending;
  bool outcomeReported_ = false;
  Text endedSaying_;
  Inspection found_;
  Text portName_;
  std::optional<UpdateRecord> record_;
  std::uint64_t recordStartMs_ = 0;
};

}  // namespace updtool
