#include "transfer/firmware_transfer.h"

#include "state/text.h"
#include "transfer/update_failure.h"

namespace updtool {

StepResult EnterRewriteMode(ToolContext& ctx) {
  ctx.printer.EnterUpdateMode();
  for (std::uint32_t waited = 0;;) {
    ctx.clock.Sleep(kUpdateModePollMs);
    waited += kUpdateModePollMs;
    if (ctx.printer.Status().InUpdateMode()) return StepResult::Done();
    if (waited >= kUpdateModeLimitMs) return StepResult::Failed();
  }
}

StepResult SendImage(ToolContext& ctx, const LoadedFile& image) {
  if (!ctx.printer.WriteFirmware(image.data)) return StepResult::Failed();
  ctx.clock.Sleep(kAfterImageMs);
  return StepResult::Done();
}

// Polls until the printer reports one of the ready codes. A code above
// 0x20001 (compared signed, so the failure code is not one) shows the
// system error; after the restart limit the user is told the printer did
// not restart, and that stays until the printer answers. While either
// shows, END is enabled and every poll refreshes, so END can end the
// program. Once the printer is ready, END is disabled again and the message
// line cleared, before anything more is sent.
StepResult WaitForRestart(ToolContext& ctx, const std::function<void()>& flashWritten) {
  UpdateView& view = ctx.view;
  ctx.clock.Sleep(kFlashWriteMs);
  flashWritten();
  bool toldNoRestart = false;
  for (std::uint32_t waited = 0;;) {
    ctx.clock.Sleep(kRestartPollMs);
    waited += kRestartPollMs;
    const PrinterStatus s = ctx.printer.Status();
    if (s.ReadyAgain()) break;
    if (!toldNoRestart && waited >= kRestartLimitMs) {
      toldNoRestart = true;
      ShowTrouble(ctx, MessageKind::kNoRestart);
    } else if (!toldNoRestart && s.code > TKSTAT_STATE_1000) {
      ShowTrouble(ctx, MessageKind::kSystemError);
    } else if (view.Model().buttons.end) {
      view.Refresh();
    }
  }
  if (view.Model().buttons.end) {
    view.SetButton(Button::kEnd, false);
    view.SetMessage(MessageKind::kNone);
    view.SetCourse(UpdateCourse::kRunning);
    view.Refresh();
  }
  return StepResult::Done();
}

StepResult ConfirmVersion(ToolContext& ctx) {
  const Reading<PrinterReply> version = ctx.printer.FirmwareVersion();
  const bool confirmed = version && version->Is(ctx.constants.firmwareVersion);
  if (ctx.record != nullptr && version) ctx.record->firmwareAfter = version->text;
  ctx.view.ChangeFirmware([&](FirmwareRow& row) {
    row.printer = version ? version->received : Text();
    row.printerTone = confirmed ? Tone::kGood : Tone::kBad;
    row.done = confirmed;
  });
  if (confirmed) return StepResult::Done();
  return StepResult::Failed(version ? u"read back \"" + Trim(version->received) + u"\""
                                    : Text(u"no answer"));
}

}  // namespace updtool
