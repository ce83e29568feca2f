#include "shell/form1.h"

#include <array>
#include <optional>

#include "gating/ppos_model.h"
#include "shell/port_lookup.h"
#include "shell/port_setting.h"
#include "shell/version_check.h"
#include "state/text.h"
#include "transfer/color_data_transfer.h"
#include "transfer/firmware_transfer.h"
#include "transfer/update_failure.h"
#include "transfer/update_files.h"

namespace updtool {
namespace {

using E = Element;

constexpr const char16_t* kMessageLineTexts[] = {
    kUpToDateMessage,       kUpdateDueMessage,        kPrinterErrorMessage,  kMediaMessage,
    kCompleteMessage,       kColorDataDueMessage,     kSystemErrorMessage,   kNoRestartMessage,
    kDataFileErrorMessage,  kRewriteModeErrorMessage, kTransmitErrorMessage, kVersionErrorMessage,
    kColorDataErrorMessage, kModelErrorMessage,       kNewerFirmwareMessage,
};

}  // namespace

std::span<const char16_t* const> MessageLineTexts() {
  return kMessageLineTexts;
}

Text DowngradeQuestion(const Text& printerVersion, const Text& toolVersion) {
  return u"The printer has " + printerVersion + u", newer than " + toolVersion + u". Install " +
         toolVersion + u"?";
}

template <typename Body>
void Form1::Enter(Body&& body) {
  if (ended_) return;
  struct Depth {
    int& depth;
    explicit Depth(int& d) : depth(d) { ++depth; }
    ~Depth() { --depth; }
  };
  const bool outermost = depth_ == 0;
  try {
    Depth guard(depth_);
    body();
  } catch (const ProgramEnded&) {
    if (!outermost) throw;
    ended_ = true;
  }
}

void Form1::Load() {
  Enter([&] { Startup(); });
}

void Form1::Click(Element button) {
  Enter([&] {
    if (button == E::Command1 && ctx_.buttons.start && !starting_) Start();
    if (button == E::Command2 && ctx_.buttons.end) Unload();  // END closes the window
  });
}

void Form1::CloseCommand() {
  Enter([&] {
    // Closing in the middle of START would end it between two writes.
    if (!starting_ || ctx_.buttons.end) Unload();
  });
}

void Form1::Unload() {
  // An update ended midway is recorded as ended there.
  if (record_ && record_->result == UpdateResult::kRunning) FinishRecord(UpdateResult::kEnded);
  // Nothing is said to the library: its port stays registered until it is
  // unloaded with the process.
  EndProgram(ctx_.window);
}

void Form1::BeginRecord() {
  const ToolState& st = ctx_.state;
  const ToolConstants& k = ctx_.constants;
  record_.emplace();
  UpdateRecord& r = *record_;
  recordStartMs_ = ctx_.clock.NowMs();
  r.program = ctx_.program;
  if (ctx_.history != nullptr) r.timeUtc = ctx_.history->UtcNow();
  if (st.PrinterCount > 0) {
    r.device = st.PrinterName[static_cast<std::size_t>(st.PrinterIndex)];
    r.port = portName_;
  }
  r.firmwareBefore = Trim(PrinterText(ctx_, startupVersion_));
  r.colorDataOnly = colorDataOnly_;
  r.downgrade = found_ == StartupFinding::kNewer;
  if (colorDataOnly_) r.firmwareAfter = r.firmwareBefore;
  r.tables[0].file = k.colorFile300;
  r.tables[1].file = k.colorFile600;

  std::array<char, kTextBufferSize> serial{};
  const std::int32_t n = ctx_.api.RnGetSerialNo(st.port, serial.data());
  if (n >= 0) r.serialNumber = Trim(PrinterText(ctx_, TakeReply(serial.data(), serial.size(), n)));
  ctx_.record = &r;
}

void Form1::FinishRecord(UpdateResult result) {
  UpdateRecord& r = *record_;
  ctx_.record = nullptr;
  r.result = result;
  r.message = ctx_.window.Caption(E::Text5);
  r.durationMs = ctx_.clock.NowMs() - recordStartMs_;
  if (ctx_.history != nullptr) ctx_.history->Append(r);
}

void Form1::InitialDisplay() {
  Window& w = ctx_.window;
  const ToolConstants& k = ctx_.constants;
  for (Element blank : {E::Picture1, E::Picture3, E::Picture5, E::Picture7, E::Picture9,
                        E::Picture11, E::Picture13}) {
    w.SetVisible(blank, true);
  }
  for (Element mark : {E::Picture2, E::Picture4, E::Picture6, E::Picture8, E::Picture10,
                       E::Picture12, E::Picture14}) {
    w.SetVisible(mark, false);
  }
  w.SetCaption(E::Form1, k.targetModel + k.captionTail);
  w.SetCaption(E::Label4, k.firmwareVersion);
  w.SetCaption(E::Label5, k.colorFile300);
  w.SetCaption(E::Label11, k.colorFile600);
  w.SetCaption(E::Label6, k.checksum300);
  w.SetEnabled(E::Label6, false);
  w.SetCaption(E::Label18, k.checksum600);
  w.SetEnabled(E::Label18, false);
  w.SetVisible(E::Picture15, false);
  w.SetVisible(E::Picture16, true);
  EnableButton(ctx_, E::Command2, false);
}

bool Form1::DetectPrinters() {
  ToolState& st = ctx_.state;
  for (;;) {
    st.PrinterCount = 0;
    for (const Text& device : ctx_.spooler.DeviceNames()) {
      // PrinterName holds 11; further usable printers are ignored.
      if (st.PrinterCount >= static_cast<std::int16_t>(kPrinterNameSlots)) break;
      if (GetRnPort(ctx_.spooler, device).empty()) continue;
      st.PrinterName[static_cast<std::size_t>(st.PrinterCount)] = device;
      ++st.PrinterCount;
    }
    if (st.PrinterCount != 0) return true;

    switch (ctx_.window.MessageBox(kNoPrinterMessage, MessageButtons::kAbortRetryIgnore)) {
      case MessageAnswer::kAbort:
        EndProgram(ctx_.window);
      case MessageAnswer::kRetry:
        continue;
      default:
        return false;
    }
  }
}

void Form1::Startup() {
  Window& w = ctx_.window;
  ToolState& st = ctx_.state;
  InitialDisplay();

  if (DetectPrinters()) {
    st.PrinterIndex = 0;
    if (st.PrinterCount >= 2) PortSetting(w, st).Show();

    const Text portName =
        GetRnPort(ctx_.spooler, st.PrinterName[static_cast<std::size_t>(st.PrinterIndex)]);
    portName_ = portName;
    st.port = ctx_.api.RnInitialize(portName.c_str());
    if (st.port < 0) {
      w.MessageBox(kRegisterErrorMessage, MessageButtons::kOk);
      EndProgram(w);
    }
  }

  EnableButton(ctx_, E::Command1, false);
  const std::int32_t status = ctx_.api.RnGetStatus(st.port);
  if (!IsAcceptedStatus(status)) {
    ShowStartupPrinterError(status);
    return;
  }

  std::array<char, kTextBufferSize> version{};
  const std::int32_t n = ctx_.api.RnGetVersion(st.port, version.data());
  w.SetCaption(E::Text1, TakeReply(version.data(), version.size(), n));
  startupVersion_ = w.Caption(E::Text1);
  const FirmwareFinding firmware =
      JudgeFirmware(PrinterText(ctx_, startupVersion_), ctx_.constants);
  if (firmware == FirmwareFinding::kCurrent) {
    // The firmware is current; an update interrupted after its flash may
    // have left the colour data unwritten.
    colorDataOnly_ = !ColorDataCurrent();
    if (!colorDataOnly_) {
      found_ = StartupFinding::kCurrent;
      w.SetCaption(E::Text5, kUpToDateMessage);
      MarkDone(w, E::Picture1, E::Picture2);
      EnableButton(ctx_, E::Command2, true);
      return;
    }
    w.SetForeColor(E::Text5, kBlue);
    found_ = StartupFinding::kColorDataDue;
    w.SetCaption(E::Text5, kColorDataDueMessage);
    MarkDone(w, E::Picture1, E::Picture2);
    EnableButton(ctx_, E::Command2, false);
    w.Refresh();
    EnableButton(ctx_, E::Command1, true);
    return;
  }

  w.SetForeColor(E::Text1, kRed);
  if (firmware == FirmwareFinding::kOtherModel) {
    // Nothing of this release is written to another model.
    found_ = StartupFinding::kOtherModel;
    w.SetForeColor(E::Text5, kRed);
    w.SetCaption(E::Text5, kModelErrorMessage);
    EnableButton(ctx_, E::Command2, true);
    return;
  }
  st.ppos_set = ctx_.constants.targetModel == kPposModel
                    ? CheckPposModel(ctx_.api, st.port, w.Caption(E::Text1))
                    : kFalse;
  EnableButton(ctx_, E::Command2, false);
  if (firmware == FirmwareFinding::kNewer) {
    found_ = StartupFinding::kNewer;
    w.SetForeColor(E::Text5, kBlue);
    w.SetCaption(E::Text5, kNewerFirmwareMessage);
  } else {
    found_ = StartupFinding::kUpdateDue;
    w.SetCaption(E::Text5, kUpdateDueMessage);
  }
  w.Refresh();
  EnableButton(ctx_, E::Command1, true);
}

ColorDataReadBack ReadColorData(TkStatApi& api, std::int32_t port) {
  const auto readBack = [&](std::int32_t (TkStatApi::*query)(std::int32_t, char*)) {
    std::array<char, kTextBufferSize> reply{};
    const std::int32_t n = (api.*query)(port, reply.data());
    return n < 0 ? std::optional<Text>() : Trim(TakeReply(reply.data(), reply.size(), n));
  };
  ColorDataReadBack r;
  r.version = readBack(&TkStatApi::RnGetColorDataVersion);
  r.checksum = readBack(&TkStatApi::RnGetColorDataChecksum);
  return r;
}

bool ColorDataReadBack::Current(const ToolConstants& k) const {
  return version == Trim(k.colorFile600) && checksum == Trim(k.checksum600);
}

bool Form1::ColorDataCurrent() {
  return ReadColorData(ctx_.api, ctx_.state.port).Current(ctx_.constants);
}

bool Form1::ConfirmDowngrade() {
  const Text question =
      DowngradeQuestion(Trim(PrinterText(ctx_, startupVersion_)), ctx_.constants.firmwareVersion);
  return ctx_.window.MessageBox(question, MessageButtons::kYesNo) == MessageAnswer::kYes;
}

void Form1::ShowStartupPrinterError(std::int32_t status) {
  found_ = StartupFinding::kPrinterError;
  Window& w = ctx_.window;
  w.SetForeColor(E::Text5, kRed);
  w.SetCaption(E::Text5, kPrinterErrorMessage);
  EnableButton(ctx_, E::Command2, true);
  if (status == kStatusMedia) {
    w.SetForeColor(E::Text5, kRed);
    w.SetCaption(E::Text5, kMediaMessage);
  }
}

void Form1::Start() {
  Window& w = ctx_.window;
  // Taking the printer back to older firmware is the user's choice, asked
  // before anything is sent or shown; No leaves everything as it was.
  if (found_ == StartupFinding::kNewer && !ConfirmDowngrade()) return;
  starting_ = true;

  EnableButton(ctx_, E::Command1, false);
  EnableButton(ctx_, E::Command2, false);
  w.SetUpdateCourse(UpdateCourse::kRunning);
  // Writing the colour data only, the firmware row keeps what start-up
  // confirmed.
  if (!colorDataOnly_) w.SetCaption(E::Text1, u"");
  w.SetCaption(E::Text5, u"");
  for (Element label : {E::Label3, E::Label4, E::Label5, E::Label6}) w.SetForeColor(label, kBlack);
  if (!colorDataOnly_) MarkPending(w, E::Picture1, E::Picture2);
  MarkPending(w, E::Picture3, E::Picture4);
  w.Refresh();

  const std::int32_t status = ctx_.api.RnGetStatus(ctx_.state.port);
  if (IsAcceptedStatus(status)) {
    BeginRecord();
    if (RunUpdate()) {
      w.SetForeColor(E::Text5, kBlue);
      w.SetCaption(E::Text5, kCompleteMessage);
      EnableButton(ctx_, E::Command2, true);
      w.SetUpdateCourse(UpdateCourse::kDone);
      FinishRecord(UpdateResult::kDone);
    } else {
      FinishRecord(UpdateResult::kStopped);
    }
  } else {
    w.SetUpdateCourse(UpdateCourse::kStopped);
    w.SetForeColor(E::Text5, kRed);
    w.SetCaption(E::Text5, kPrinterErrorMessage);
    if (status == kStatusMedia) {
      w.SetForeColor(E::Text5, kRed);
      w.SetCaption(E::Text5, kMediaMessage);
    }
    EnableButton(ctx_, E::Command2, true);
    w.Refresh();
  }
  w.Refresh();
  starting_ = false;
}

bool Form1::RunUpdate() {
  Window& w = ctx_.window;
  const bool firmware = !colorDataOnly_;
  // Step 1 reads every file the update sends before anything changes the
  // printer.
  if (firmware) {
    w.SetBold(E::Label12, true);
    w.SetProgress(10);
    w.Refresh();
  }
  const UpdateFiles files = ReadUpdateFiles(ctx_, firmware);
  if (firmware) {
    w.SetProgress(20);
    w.Refresh();
  }
  if (!files.Ok()) {
    NoteStep(ctx_, kStepDataFiles, StepOutcome::kFailed, files.failure);
    w.MessageBox(files.failure, MessageButtons::kOk);
    ShowFailure(ctx_, kDataFileErrorMessage);
    return false;
  }

  NoteStep(ctx_, kStepDataFiles, StepOutcome::kDone);
  if (firmware) {
    MarkDone(w, E::Picture5, E::Picture6);
    w.SetBold(E::Label12, false);
    if (!TransferFirmware(ctx_, files.firmware)) return false;
  } else {
    w.SetBold(E::Label16, true);
    w.SetProgress(80);
    w.Refresh();
  }
  // The tables are cleared only once the firmware is confirmed and both
  // files are in hand; each table stops the update when it does not read
  // back.
  if (!TransferColorData(ctx_, ColorTable::kFirst, files.table300)) return false;
  if (!TransferColorData(ctx_, ColorTable::kSecond, files.table600)) return false;
  if (ctx_.state.ppos_set == kTrue) module2_.CarryOverPpos(kTrue);
  return true;
}

}  // namespace updtool
