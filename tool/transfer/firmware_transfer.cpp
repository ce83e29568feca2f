#include "transfer/firmware_transfer.h"

#include <array>

#include "state/text.h"
#include "transfer/update_failure.h"

namespace updtool {
namespace {

// What the library returns when the image did not go out: the monitor
// refused it (0), or the header piece before it failed (-1).
constexpr bool ImageRefused(std::int32_t r) {
  return r == 0 || r == -1;
}

// The printer has come back from its flash rewrite.
bool IsReadyAgain(std::int32_t s) {
  return s == kStatusReady || s == kStatus1100 || s == kStatusMedia || s == kStatus1000;
}

// `done` is confirmed: it gets its check mark and `next` is under way.
void Advance(ToolContext& ctx, Step done, Step next) {
  ctx.view.SetStep(done, StepState::kDone);
  ctx.view.SetStep(next, StepState::kCurrent);
  ctx.view.Refresh();
}

bool WaitForUpdateMode(ToolContext& ctx) {
  for (std::uint32_t waited = 0;;) {
    ctx.clock.Sleep(kUpdateModePollMs);
    waited += kUpdateModePollMs;
    if (ctx.api.RnGetStatus(ctx.state.port) == kStatusUpdateMode) return true;
    if (waited >= kUpdateModeLimitMs) {
      ShowFailure(ctx, Step::kRewriteMode, MessageKind::kRewriteModeError);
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
  UpdateView& view = ctx.view;
  bool toldNoRestart = false;
  for (std::uint32_t waited = 0;;) {
    ctx.clock.Sleep(kRestartPollMs);
    waited += kRestartPollMs;
    const std::int32_t s = ctx.api.RnGetStatus(ctx.state.port);
    if (IsReadyAgain(s)) break;
    if (!toldNoRestart && waited >= kRestartLimitMs) {
      toldNoRestart = true;
      ShowTrouble(ctx, MessageKind::kNoRestart);
    } else if (!toldNoRestart && s > kStatus1000) {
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
}

// Sends the image: true when the printer took it.
bool SendImage(ToolContext& ctx, const LoadedFile& image) {
  if (ImageRefused(
          ctx.api.RnSetFirmwDataWrite(ctx.state.port, image.data.data(), image.Length()))) {
    NoteStep(ctx, kStepFirmwareTransmit, StepOutcome::kFailed);
    ShowFailure(ctx, Step::kTransmit, MessageKind::kTransmitError);
    return false;
  }
  NoteStep(ctx, kStepFirmwareTransmit, StepOutcome::kDone);
  return true;
}

// Reads the version back after the restart: true when it is the release's.
bool ConfirmVersion(ToolContext& ctx) {
  std::array<char, kTextBufferSize> version{};
  const std::int32_t v = ctx.api.RnGetVersion(ctx.state.port, version.data());
  const Text reply = TakeReply(version.data(), version.size(), v);
  const bool confirmed = v >= 0 && Trim(reply) == Trim(ctx.constants.firmwareVersion);
  if (ctx.record != nullptr && v >= 0) ctx.record->firmwareAfter = Trim(PrinterText(ctx, reply));
  ctx.view.ChangeFirmware([&](FirmwareRow& row) {
    row.printer = reply;
    row.printerTone = confirmed ? Tone::kGood : Tone::kBad;
    row.done = confirmed;
  });
  if (!confirmed) {
    NoteStep(ctx, kStepFirmwareVersion, StepOutcome::kFailed,
             v < 0 ? Text(u"no answer") : u"read back \"" + Trim(reply) + u"\"");
    ShowFailure(ctx, Step::kFlashWrite, MessageKind::kVersionError);
    return false;
  }
  NoteStep(ctx, kStepFirmwareVersion, StepOutcome::kDone);
  return true;
}

}  // namespace

bool TransferFirmware(ToolContext& ctx, const LoadedFile& image) {
  UpdateView& view = ctx.view;
  view.SetStep(Step::kRewriteMode, StepState::kCurrent);
  view.Refresh();

  ctx.api.RnSetFirmwUpdateMode(ctx.state.port);
  if (!WaitForUpdateMode(ctx)) {
    NoteStep(ctx, kStepRewriteMode, StepOutcome::kFailed);
    return false;
  }
  NoteStep(ctx, kStepRewriteMode, StepOutcome::kDone);
  view.SetProgress(30);
  Advance(ctx, Step::kRewriteMode, Step::kTransmit);

  if (!SendImage(ctx, image)) return false;
  ctx.clock.Sleep(kAfterImageMs);
  Advance(ctx, Step::kTransmit, Step::kFlashWrite);

  view.SetProgress(40);
  ctx.clock.Sleep(kFlashWriteMs);
  view.SetProgress(60);
  view.Refresh();

  WaitForRestart(ctx);
  NoteStep(ctx, kStepRestart, StepOutcome::kDone);
  if (!ConfirmVersion(ctx)) return false;

  view.SetStep(Step::kFlashWrite, StepState::kDone);
  view.SetStep(Step::kColorData, StepState::kCurrent);
  view.SetProgress(80);
  view.Refresh();
  return true;
}

}  // namespace updtool
