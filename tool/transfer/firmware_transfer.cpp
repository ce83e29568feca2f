#include "transfer/firmware_transfer.h"

#include <array>

#include "state/text.h"
#include "transfer/data_file.h"

namespace updtool {
namespace {

using E = Element;

// The printer has come back from its flash rewrite.
bool IsReadyAgain(std::int32_t s) {
  return s == kStatusReady || s == kStatus1100 || s == kStatusMedia || s == kStatus1000;
}

void ShowError(Window& w, const char16_t* message) {
  w.SetForeColor(E::Text5, kRed);
  w.SetCaption(E::Text5, message);
  w.SetEnabled(E::Command2, true);
  w.Refresh();
}

bool WaitForUpdateMode(ToolContext& ctx) {
  for (std::uint32_t waited = 0;;) {
    ctx.clock.Sleep(kUpdateModePollMs);
    waited += kUpdateModePollMs;
    if (ctx.api.RnGetStatus(ctx.state.port) == kStatusUpdateMode) return true;
    if (waited >= kUpdateModeLimitMs) {
      ShowError(ctx.window, kNoUpdateModeMessage);
      return false;
    }
  }
}

// Polls until the printer reports one of the ready codes. Codes above
// 0x20001 (compared signed, so the failure code is not one) are a system
// error; the refresh then lets END end the program.
void WaitForRestart(ToolContext& ctx) {
  bool toldNoRestart = false;
  for (std::uint32_t waited = 0;;) {
    ctx.clock.Sleep(kRestartPollMs);
    waited += kRestartPollMs;
    const std::int32_t s = ctx.api.RnGetStatus(ctx.state.port);
    if (s > kStatus1000) ShowError(ctx.window, kSystemErrorMessage);
    if (IsReadyAgain(s)) return;
    if (waited >= kRestartLimitMs) {
      if (!toldNoRestart) {
        toldNoRestart = true;
        ShowError(ctx.window, kNoRestartMessage);
      } else if (s <= kStatus1000) {
        ctx.window.Refresh();  // keeps END usable while polling goes on
      }
    }
  }
}

}  // namespace

void TransferFirmware(ToolContext& ctx, const Text& fileName) {
  Window& w = ctx.window;
  const std::int32_t port = ctx.state.port;

  w.SetBold(E::Label12, true);
  w.SetProgress(10);
  w.Refresh();
  const LoadedFile image = LoadDataFile(ctx.files, fileName, kFirmwareFill);
  w.SetProgress(20);
  w.Refresh();
  if (!image.Loaded()) {
    ShowLoadFailure(w, fileName, image.outcome);
    return;
  }

  MarkDone(w, E::Picture5, E::Picture6);
  w.SetBold(E::Label12, false);
  w.SetBold(E::Label13, true);
  w.Refresh();

  ctx.api.RnSetFirmwUpdateMode(port);
  if (!WaitForUpdateMode(ctx)) return;

  w.SetProgress(30);
  MarkDone(w, E::Picture7, E::Picture8);
  w.SetBold(E::Label13, false);
  w.SetBold(E::Label14, true);
  w.Refresh();

  // Any non-zero result, the library's -1 included, means the image went out.
  if (ctx.api.RnSetFirmwDataWrite(port, image.data.data(), image.Length()) == 0) return;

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

  std::array<char, kTextBufferSize> version{};
  const std::int32_t v = ctx.api.RnGetVersion(port, version.data());
  w.SetCaption(E::Text1, TakeReply(version.data(), version.size(), v));
  if (v >= 0 && Trim(w.Caption(E::Text1)) == Trim(w.Caption(E::Label4))) {
    w.SetForeColor(E::Text1, kBlue);
    MarkDone(w, E::Picture1, E::Picture2);
  } else {
    w.SetForeColor(E::Text1, kRed);
  }

  MarkDone(w, E::Picture11, E::Picture12);
  w.SetBold(E::Label15, false);
  w.SetBold(E::Label16, true);
  w.SetProgress(80);
  w.Refresh();
}

}  // namespace updtool
