#include "transfer/firmware_transfer.h"

#include <array>

#include "state/text.h"
#include "transfer/update_failure.h"

namespace updtool {
namespace {

using E = Element;

// What the library returns when the image did not go out: the monitor
// refused it (0), or the header piece before it failed (-1).
constexpr bool ImageRefused(std::int32_t r) {
  return r == 0 || r == -1;
}

// The printer has come back from its flash rewrite.
bool IsReadyAgain(std::int32_t s) {
  return s == kStatusReady || s == kStatus1100 || s == kStatusMedia || s == kStatus1000;
}

bool WaitForUpdateMode(ToolContext& ctx) {
  for (std::uint32_t waited = 0;;) {
    ctx.clock.Sleep(kUpdateModePollMs);
    waited += kUpdateModePollMs;
    if (ctx.api.RnGetStatus(ctx.state.port) == kStatusUpdateMode) return true;
    if (waited >= kUpdateModeLimitMs) {
      ShowFailure(ctx, kRewriteModeErrorMessage);
      return false;
    }
  }
}

// Polls until the printer reports one of the ready codes. A code above
// 0x20001 (compared signed, so the failure code is not one) shows the
// system error; after the restart limit the user is told the printer did
// not restart, and that stays until the printer answers. While either
// shows, END is enabled and every poll refreshes, so END can end the
// program. Once the printer is ready, END is disabled again and the message
// line cleared, before anything more is sent.
void WaitForRestart(ToolContext& ctx) {
  Window& w = ctx.window;
  bool toldNoRestart = false;
  for (std::uint32_t waited = 0;;) {
    ctx.clock.Sleep(kRestartPollMs);
    waited += kRestartPollMs;
    const std::int32_t s = ctx.api.RnGetStatus(ctx.state.port);
    if (IsReadyAgain(s)) break;
    if (!toldNoRestart && waited >= kRestartLimitMs) {
      toldNoRestart = true;
      ShowTrouble(ctx, kNoRestartMessage);
    } else if (!toldNoRestart && s > kStatus1000) {
      ShowTrouble(ctx, kSystemErrorMessage);
    } else if (ctx.buttons.end) {
      w.Refresh();
    }
  }
  if (ctx.buttons.end) {
    EnableButton(ctx, E::Command2, false);
    w.SetCaption(E::Text5, u"");
    w.SetForeColor(E::Text5, kBlue);
    w.SetUpdateCourse(UpdateCourse::kRunning);
    w.Refresh();
  }
}

}  // namespace

bool TransferFirmware(ToolContext& ctx, const LoadedFile& image) {
  Window& w = ctx.window;
  const std::int32_t port = ctx.state.port;

  w.SetBold(E::Label13, true);
  w.Refresh();

  ctx.api.RnSetFirmwUpdateMode(port);
  if (!WaitForUpdateMode(ctx)) {
    NoteStep(ctx, kStepRewriteMode, StepOutcome::kFailed);
    return false;
  }
  NoteStep(ctx, kStepRewriteMode, StepOutcome::kDone);

  w.SetProgress(30);
  MarkDone(w, E::Picture7, E::Picture8);
  w.SetBold(E::Label13, false);
  w.SetBold(E::Label14, true);
  w.Refresh();

  if (ImageRefused(ctx.api.RnSetFirmwDataWrite(port, image.data.data(), image.Length()))) {
    NoteStep(ctx, kStepFirmwareTransmit, StepOutcome::kFailed);
    ShowFailure(ctx, kTransmitErrorMessage);
    return false;
  }
  NoteStep(ctx, kStepFirmwareTransmit, StepOutcome::kDone);

  ctx.clock.Sleep(kAfterImageMs);
  MarkDone(w, E::Picture9, E::Picture10);
  w.SetBold(E::Label14, false);
  w.SetBold(E::Label15, true);
  w.Refresh();

  w.SetProgress(40);
  ctx.clock.Sleep(kFlashWriteMs);
  w.SetProgress(60);
  w.Refresh();

  WaitForRestart(ctx);
  NoteStep(ctx, kStepRestart, StepOutcome::kDone);

  std::array<char, kTextBufferSize> version{};
  const std::int32_t v = ctx.api.RnGetVersion(port, version.data());
  w.SetCaption(E::Text1, TakeReply(version.data(), version.size(), v));
  if (ctx.record != nullptr && v >= 0)
    ctx.record->firmwareAfter = Trim(PrinterText(ctx, w.Caption(E::Text1)));
  if (v < 0 || Trim(w.Caption(E::Text1)) != Trim(ctx.constants.firmwareVersion)) {
    NoteStep(ctx, kStepFirmwareVersion, StepOutcome::kFailed,
             v < 0 ? Text(u"no answer") : u"read back \"" + Trim(w.Caption(E::Text1)) + u"\"");
    w.SetForeColor(E::Text1, kRed);
    ShowFailure(ctx, kVersionErrorMessage);
    return false;
  }
  NoteStep(ctx, kStepFirmwareVersion, StepOutcome::kDone);
  w.SetForeColor(E::Text1, kBlue);
  MarkDone(w, E::Picture1, E::Picture2);

  MarkDone(w, E::Picture11, E::Picture12);
  w.SetBold(E::Label15, false);
  w.SetBold(E::Label16, true);
  w.SetProgress(80);
  w.Refresh();
  return true;
}

}  // namespace updtool
