#include "shell/form1.h"

#include <array>
#include <optional>

#include "gating/ppos_model.h"
#include "plan/update_plan.h"
#include "shell/events.h"
#include "shell/port_lookup.h"
#include "state/text.h"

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
    ReportOutcome();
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
    outcome_ = Outcome::kEnded;
    FinishRecord(UpdateResult::kEnded);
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
  r.firmwareBefore = found_.FirmwareText();
  r.colorDataOnly = colorDataOnly_;
  r.downgrade = newer_;
  if (colorDataOnly_) r.firmwareAfter = r.firmwareBefore;
  r.tables[0].file = k.colorFile300;
  r.tables[1].file = k.colorFile600;

  if (const Reading<PrinterReply> serial = ctx_.printer.Read(TextQuery::kSerialNumber)) {
    r.serialNumber = serial->text;
  }
  ctx_.record = &r;
  Report(EventId::kUpdateStarted);
}

void Form1::FinishRecord(UpdateResult result) {
  UpdateRecord& r = *record_;
  ctx_.record = nullptr;
  r.result = result;
  r.message = MessageText(Model().message);
  r.durationMs = ctx_.clock.NowMs() - recordStartMs_;
  if (ctx_.history != nullptr) ctx_.history->Append(r);
}

void Form1::Report(EventId id) {
  if (ctx_.events == nullptr) return;
  const ToolState& st = ctx_.state;
  EventFacts facts;
  facts.program = ctx_.program;
  facts.firmwareBefore = found_.FirmwareText();
  facts.message = MessageText(Model().message);
  facts.record = record_ ? &*record_ : nullptr;
  if (st.PrinterCount > 0) {
    facts.printer = st.PrinterName[static_cast<std::size_t>(st.PrinterIndex)];
    facts.port = portName_;
  }
  // Where the program ended with a message box, the box said it.
  if (facts.message.empty()) facts.message = endedSaying_;
  // Writing an event never changes the update: a failure is the event
  // log's to report.
  std::string why;
  ctx_.events->Report(MakeEvent(id, facts), &why);
}

void Form1::ReportOutcome() {
  if (outcomeReported_) return;
  const std::optional<EventId> id = EventOf(outcome_, record_ ? &*record_ : nullptr);
  if (!id) return;
  outcomeReported_ = true;
  Report(*id);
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
        EndProgram(ctx_.dialogs, Outcome::kNoPrinter, kNoPrinterMessage);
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
  found_ = InspectPrinter(ctx_.printer, ctx_.constants);
  if (found_.finding == Finding::kPrinterError) {
    ShowPrinterError(found_.status);
  } else {
    ctx_.view.ChangeFirmware([&](FirmwareRow& row) { row.printer = found_.FirmwareReceived(); });
    if (found_.finding == Finding::kCurrent || found_.finding == Finding::kColorDataDue) {
      OfferColorData();
    } else {
      OfferFirmware();
    }
  }
  // Without START only END is left: start-up's outcome is final. (A newer
  // printer may still be taken back by START.)
  if (!Model().buttons.start) ReportOutcome();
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
  if (ctx_.printer.Register(portName_) < 0) {
    ctx_.dialogs.Ask(kRegisterErrorMessage, MessageButtons::kOk);
    EndProgram(ctx_.dialogs, Outcome::kPortRefused, kRegisterErrorMessage);
  }
}

void Form1::OfferColorData() {
  UpdateView& view = ctx_.view;
  // The firmware is current; an update interrupted after its flash may
  // have left the colour data unwritten.
  colorDataOnly_ = found_.finding == Finding::kColorDataDue;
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

void Form1::OfferFirmware() {
  UpdateView& view = ctx_.view;
  view.ChangeFirmware([](FirmwareRow& row) { row.printerTone = Tone::kBad; });
  if (found_.finding == Finding::kOtherModel) {
    // Nothing of this release is written to another model.
    outcome_ = Outcome::kOtherModel;
    view.SetMessage(MessageKind::kModelError);
    view.SetButton(Button::kEnd, true);
    return;
  }
  ctx_.state.ppos_set = ctx_.constants.targetModel == kPposModel &&
                        CheckPposModel(ctx_.printer, found_.FirmwareReceived());
  view.SetButton(Button::kEnd, false);
  if (found_.finding == Finding::kNewer) {
    newer_ = true;
    outcome_ = Outcome::kNewer;
    view.SetMessage(MessageKind::kNewerFirmware);
  } else {
    view.SetMessage(MessageKind::kUpdateDue);
  }
  view.Refresh();
  view.SetButton(Button::kStart, true);
}

bool Form1::ConfirmDowngrade() {
  const Text question = DowngradeQuestion(found_.FirmwareText(), ctx_.constants.firmwareVersion);
  return ctx_.dialogs.Ask(question, MessageButtons::kYesNo) == MessageAnswer::kYes;
}

void Form1::ShowPrinterError(PrinterStatus status) {
  outcome_ = Outcome::kPrinterError;
  ctx_.view.SetMessage(status.Class() == StatusClass::kMedia ? MessageKind::kMedia
                                                             : MessageKind::kPrinterError);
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

  PlanRunner plan(ctx_, module2_, {.firmware = !colorDataOnly_, .carryOver = ctx_.state.ppos_set},
                  [this] { BeginRecord(); });
  const PlanResult result = plan.Run();
  outcome_ = result.outcome;
  if (result.done) {
    view.SetMessage(MessageKind::kComplete);
    view.SetButton(Button::kEnd, true);
    view.SetCourse(UpdateCourse::kDone);
    FinishRecord(UpdateResult::kDone);
  } else if (record_) {
    FinishRecord(UpdateResult::kStopped);
  }
  ReportOutcome();
  view.Refresh();
  starting_ = false;
}

}  // namespace updtool
