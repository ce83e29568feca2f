// Form1, the main window's logic: start-up when the window loads, START,
// END and the unload that ends the program.
//
// Load, Click and CloseCommand are the entries the window layer calls. The
// outermost of them catches ProgramEnded (see state/window.h); once the
// program has ended, Ended() is true and every entry does nothing.
#pragma once

#include "gating/ppos_adjust.h"
#include "state/context.h"

namespace updtool {

inline constexpr char16_t kNoPrinterMessage[] =
    u"A usable printer is not connected or the power is not on.";
inline constexpr char16_t kRegisterErrorMessage[] = u"Error!";
inline constexpr char16_t kUpToDateMessage[] = u"** Firmware is already written.**     Please END.";
inline constexpr char16_t kUpdateDueMessage[] = u"** Firmware Update.**   Push START button.";
inline constexpr char16_t kPrinterErrorMessage[] = u"** Printer error **     Push END botton.";
inline constexpr char16_t kMediaMessage[] = u"* Error * Push END botton & Please attach the Media.";
inline constexpr char16_t kCompleteMessage[] = u"** Compleat **     Push END button.";

class Form1 final : public Form1Events {
 public:
  explicit Form1(ToolContext& ctx) : ctx_(ctx), module2_(ctx.api, ctx.state) {}

  // Start-up: initial display, printer detection and choice, port
  // registration, status and version check.
  void Load();
  // Command1 runs START, Command2 (END) closes the window.
  void Click(Element button) override;
  // The window's close command. While START runs it waits until the
  // sequence has finished; then, as at any other time, the window closes.
  void CloseCommand() override;

  bool Ended() const { return ended_; }
  Module2& PposAdjust() { return module2_; }

 private:
  template <typename Body>
  void Enter(Body&& body);

  void Startup();
  void InitialDisplay();
  // False when the user chose Ignore: no printer is registered then.
  bool DetectPrinters();
  void Start();
  void ShowStartupPrinterError(std::int32_t status);
  void Unload();

  ToolContext& ctx_;
  Module2 module2_;
  bool ended_ = false;
  int depth_ = 0;
  bool starting_ = false;
  bool closePending_ = false;
};

}  // namespace updtool
