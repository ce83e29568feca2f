#include "shell/form1.h"

#include <array>
#include <optional>

#include "gating/ppos_model.h"
#include "shell/port_lookup.h"
#include "shell/version_check.h"
#include "state/text.h"
#include "transfer/color_data_transfer.h"
#include "transfer/firmware_transfer.h"
#include "transfer/update_failure.h"
#include "transfer/update_files.h"

namespace updtool {

Text DowngradeQuestion(const Text& printerVersion, const Text& toolVersion) {
  return u"The printer has " + printerVersion + u", newer than " + toolVersion + u". Install " +
         toolVersion + u"?";
}

template <typename Body>
Outcome Form1::Enter(Body&& body) {
  if (ended_) return outcome_;
  struct Depth {
    int& depth;
    explicit Depth(int& d) : depth(d) { ++depth; }
    ~Depth() { --depth; }
  };
  const bool outermost = depth_ == 0;
  try {
    try {
      Depth guard(depth_);
      body();
    } catch (const LibraryUnbound& e) {
      if (!outermost) throw;
      // The library cannot be bound: nothing more can be asked of the
      // printer, so the program ends once the user has read why.
      ctx_.dialogs.Ask(e.said, MessageButtons::kOk);
      EndProgram(ctx_.dialogs, Outcome::kLibraryError, e.said);
    }
  } catch (const ProgramEnded& e) {
    if (!outermost) throw;
    ended_ = true;
    outcome_ = e.outcome;
    endedSaying_ = e.said;
  }
  return outcome_;
}

Outcome Form1::Load() {
  return Enter([&] { Startup(); });
}

Outcome Form1::Click(Button button) {
  return Enter([&] {
    const ButtonStates& enabled = Model().buttons;
    if (button == Button::kStart && enabled.start && !starting_) Start();
    if (button == Button::kEnd && enabled.end) Unload();  // END closes the window
  });
}

Outcome Form1::CloseCommand() {
  return Enter([&] {
    // Closing in the middle of START would end it between two writes.
    if (!starting_ || Model().buttons.end) Unload();
  });
}

void Form1::Unload() {
  // An update ended midway is recorded as ended there.
  if (record_ && record_->result == UpdateResult::kRunning) {
    FinishRecord(UpdateResult::kEnded);
    outcome_ = Outcome::kEnded;
  }
  // Nothing is said to the library: its port stays registered until it is
  // unloaded with the process.
  EndProgram(ctx_.dialogs, outcome_);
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
  r.downgrade = newer_;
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
  r.message = MessageText(Model().message);
  r.durationMs = ctx_.clock.NowMs() - recordStartMs_;
  if (ctx_.history != nullptr) ctx_.history->Append(r);
}

void Form1::InitialDisplay() {
  UpdateView& view = ctx_.view;
  const ToolConstants& k = ctx_.constants;
  for (std::size_t i = 0; i < kStepCount; ++i)
    view.SetStep(static_cast<Step>(i), StepState::kPending);
  view.SetTitle(k.targetModel + k.captionTail);
  view.ChangeFirmware([&](FirmwareRow& row) {
    row = FirmwareRow();
    row.release = k.firmwareVersion;
  });
  const auto table = [&](ColorTable t, const Text& file, const Text& checksum) {
    view.ChangeTable(t, [&](TableRow& row) {
      row = TableRow();
      row.version = file;
      row.checksum = checksum;
    });
  };
  table(ColorTable::kFirst, k.colorFile300, k.checksum300);
  table(ColorTable::kSecond, k.colorFile600, k.checksum600);
  view.SetButton(Button::kEnd, false);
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

    switch (ctx_.dialogs.Ask(kNoPrinterMessage, MessageButtons::kAbortRetryIgnore)) {
      case MessageAnswer::kAbort:
        EndProgram(ctx_.dialogs, Outcome::kNoPrinter);
      case MessageAnswer::kRetry:
        continue;
      default:
        return false;
    }
  }
}

void Form1::Startup() {
  InitialDisplay();
  if (DetectPrinters()) RegisterPort();

  ctx_.view.SetButton(Button::kStart, false);
  const std::int32_t status = ctx_.api.RnGetStatus(ctx_.state.port);
  if (!IsAcceptedStatus(status)) {
    ShowPrinterError(status);
    return;
  }

  std::array<char, kTextBufferSize> version{};
  const std::int32_t n = ctx_.api.RnGetVersion(ctx_.state.port, version.data());
  startupVersion_ = TakeReply(version.data(), version.size(), n);
  ctx_.view.ChangeFirmware([&](FirmwareRow& row) { row.printer = startupVersion_; });
  const FirmwareFinding firmware =
      JudgeFirmware(PrinterText(ctx_, startupVersion_), ctx_.constants);
  if (firmware == FirmwareFinding::kCurrent) {
    OfferColorData();
  } else {
    OfferFirmware(firmware);
  }
}

void Form1::RegisterPort() {
  ToolState& st = ctx_.state;
  st.PrinterIndex = 0;
  if (st.PrinterCount >= 2) {
    // The choice stays the first printer when the dialog is closed without
    // OK.
    const std::span<const Text> names(st.PrinterName.data(),
                                      static_cast<std::size_t>(st.PrinterCount));
    if (const auto chosen = ctx_.dialogs.ChoosePrinter(names)) {
      st.PrinterIndex = static_cast<std::int16_t>(*chosen);
    }
  }
  portName_ = GetRnPort(ctx_.spooler, st.PrinterName[static_cast<std::size_t>(st.PrinterIndex)]);
  st.port = ctx_.api.RnInitialize(portName_.c_str());
  if (st.port < 0) {
    ctx_.dialogs.Ask(kRegisterErrorMessage, MessageButtons::kOk);
    EndProgram(ctx_.dialogs, Outcome::kPortRefused);
  }
}

void Form1::OfferColorData() {
  UpdateView& view = ctx_.view;
  // The firmware is current; an update interrupted after its flash may
  // have left the colour data unwritten.
  colorDataOnly_ = !ColorDataCurrent();
  view.SetMessage(colorDataOnly_ ? MessageKind::kColorDataDue : MessageKind::kUpToDate);
  view.ChangeFirmware([](FirmwareRow& row) { row.done = true; });
  if (!colorDataOnly_) {
    outcome_ = Outcome::kCurrent;
    view.SetButton(Button::kEnd, true);
    return;
  }
  view.SetButton(Button::kEnd, false);
  view.Refresh();
  view.SetButton(Button::kStart, true);
}

void Form1::OfferFirmware(FirmwareFinding firmware) {
  UpdateView& view = ctx_.view;
  view.ChangeFirmware([](FirmwareRow& row) { row.printerTone = Tone::kBad; });
  if (firmware == FirmwareFinding::kOtherModel) {
    // Nothing of this release is written to another model.
    outcome_ = Outcome::kOtherModel;
    view.SetMessage(MessageKind::kModelError);
    view.SetButton(Button::kEnd, true);
    return;
  }
  ctx_.state.ppos_set = ctx_.constants.targetModel == kPposModel
                            ? CheckPposModel(ctx_.api, ctx_.state.port, startupVersion_)
                            : kFalse;
  view.SetButton(Button::kEnd, false);
  if (firmware == FirmwareFinding::kNewer) {
    newer_ = true;
    outcome_ = Outcome::kNewer;
    view.SetMessage(MessageKind::kNewerFirmware);
  } else {
    view.SetMessage(MessageKind::kUpdateDue);
  }
  view.Refresh();
  view.SetButton(Button::kStart, true);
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
  return ctx_.dialogs.Ask(question, MessageButtons::kYesNo) == MessageAnswer::kYes;
}

void Form1::ShowPrinterError(std::int32_t status) {
  outcome_ = Outcome::kPrinterError;
  ctx_.view.SetMessage(status == kStatusMedia ? MessageKind::kMedia : MessageKind::kPrinterError);
  ctx_.view.SetButton(Button::kEnd, true);
}

void Form1::Start() {
  UpdateView& view = ctx_.view;
  // Taking the printer back to older firmware is the user's choice, asked
  // before anything is sent or shown; No leaves everything as it was.
  if (newer_ && !ConfirmDowngrade()) return;
  starting_ = true;

  view.SetButton(Button::kStart, false);
  view.SetButton(Button::kEnd, false);
  view.SetCourse(UpdateCourse::kRunning);
  // Writing the colour data only, the firmware row keeps what start-up
  // confirmed.
  if (!colorDataOnly_) {
    view.ChangeFirmware([](FirmwareRow& row) {
      row.printer.clear();
      row.done = false;
    });
  }
  view.SetMessage(MessageKind::kNone);
  view.ChangeTable(ColorTable::kFirst, [](TableRow& row) {
    row.versionTone = Tone::kPlain;
    row.checksumTone = Tone::kPlain;
    row.done = false;
  });
  view.Refresh();

  const std::int32_t status = ctx_.api.RnGetStatus(ctx_.state.port);
  if (IsAcceptedStatus(status)) {
    BeginRecord();
    if (RunUpdate()) {
      outcome_ = Outcome::kDone;
      view.SetMessage(MessageKind::kComplete);
      view.SetButton(Button::kEnd, true);
      view.SetCourse(UpdateCourse::kDone);
      FinishRecord(UpdateResult::kDone);
    } else {
      FinishRecord(UpdateResult::kStopped);
    }
  } else {
    view.SetCourse(UpdateCourse::kStopped);
    ShowPrinterError(status);
    view.Refresh();
  }
  view.Refresh();
  starting_ = false;
}

bool Form1::RunUpdate() {
  UpdateView& view = ctx_.view;
  const bool firmware = !colorDataOnly_;
  // The first step reads every file the update sends before anything
  // changes the printer.
  if (firmware) {
    view.SetStep(Step::kPrepare, StepState::kCurrent);
    view.SetProgress(10);
    view.Refresh();
  }
  const UpdateFiles files = ReadUpdateFiles(ctx_, firmware);
  if (firmware) {
    view.SetProgress(20);
    view.Refresh();
  }
  if (!files.Ok()) {
    NoteStep(ctx_, kStepDataFiles, StepOutcome::kFailed, files.failure);
    outcome_ = Outcome::kDataFileError;
    ctx_.dialogs.Ask(files.failure, MessageButtons::kOk);
    if (firmware) {
      ShowFailure(ctx_, Step::kPrepare, MessageKind::kDataFileError);
    } else {
      ShowFailure(ctx_, MessageKind::kDataFileError);
    }
    return false;
  }

  NoteStep(ctx_, kStepDataFiles, StepOutcome::kDone);
  if (firmware) {
    view.SetStep(Step::kPrepare, StepState::kDone);
    if (!TransferFirmware(ctx_, files.firmware)) return Stopped();
  } else {
    view.SetStep(Step::kColorData, StepState::kCurrent);
    view.SetProgress(80);
    view.Refresh();
  }
  // The tables are cleared only once the firmware is confirmed and both
  // files are in hand; each table stops the update when it does not read
  // back.
  if (!TransferColorData(ctx_, ColorTable::kFirst, files.table300)) return Stopped();
  if (!TransferColorData(ctx_, ColorTable::kSecond, files.table600)) return Stopped();
  if (ctx_.state.ppos_set == kTrue) module2_.CarryOverPpos(kTrue);
  return true;
}

bool Form1::Stopped() {
  outcome_ = Outcome::kStopped;
  return false;
}

}  // namespace updtool
