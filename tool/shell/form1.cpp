#include "shell/form1.h"

#include <array>

#include "gating/ppos_model.h"
#include "shell/port_lookup.h"
#include "shell/port_setting.h"
#include "state/text.h"
#include "transfer/color_data_transfer.h"
#include "transfer/firmware_transfer.h"

namespace updtool {
namespace {

using E = Element;

}  // namespace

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
    if (button == E::Command1) Start();
    if (button == E::Command2) Unload();  // END closes the window
  });
}

void Form1::CloseCommand() {
  Enter([&] {
    if (starting_) {
      closePending_ = true;
    } else {
      Unload();
    }
  });
}

void Form1::Unload() {
  // Nothing is said to the library: its port stays registered until it is
  // unloaded with the process.
  EndProgram(ctx_.window);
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
  w.SetEnabled(E::Command2, false);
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
    st.port = ctx_.api.RnInitialize(portName.c_str());
    if (st.port < 0) {
      w.MessageBox(kRegisterErrorMessage, MessageButtons::kOk);
      EndProgram(w);
    }
  }

  w.SetEnabled(E::Command1, false);
  const std::int32_t status = ctx_.api.RnGetStatus(st.port);
  if (!IsAcceptedStatus(status)) {
    ShowStartupPrinterError(status);
    return;
  }

  std::array<char, kTextBufferSize> version{};
  const std::int32_t n = ctx_.api.RnGetVersion(st.port, version.data());
  w.SetCaption(E::Text1, TakeReply(version.data(), version.size(), n));
  if (Trim(w.Caption(E::Label4)) == Trim(w.Caption(E::Text1))) {
    w.SetCaption(E::Text5, kUpToDateMessage);
    MarkDone(w, E::Picture1, E::Picture2);
    w.SetEnabled(E::Command2, true);
    return;
  }

  w.SetForeColor(E::Text1, kRed);
  st.ppos_set = ctx_.constants.targetModel == kPposModel
                    ? CheckPposModel(ctx_.api, st.port, w.Caption(E::Text1))
                    : kFalse;
  w.SetEnabled(E::Command2, false);
  w.SetCaption(E::Text5, kUpdateDueMessage);
  w.Refresh();
  w.SetEnabled(E::Command1, true);
}

void Form1::ShowStartupPrinterError(std::int32_t status) {
  Window& w = ctx_.window;
  w.SetForeColor(E::Text5, kRed);
  w.SetCaption(E::Text5, kPrinterErrorMessage);
  w.SetEnabled(E::Command2, true);
  if (status == kStatusMedia) {
    w.SetForeColor(E::Text5, kRed);
    w.SetCaption(E::Text5, kMediaMessage);
  }
}

void Form1::Start() {
  Window& w = ctx_.window;
  const ToolConstants& k = ctx_.constants;
  starting_ = true;

  w.SetEnabled(E::Command1, false);
  w.SetEnabled(E::Command2, false);
  w.SetCaption(E::Text1, u"");
  w.SetCaption(E::Text5, u"");
  for (Element label : {E::Label3, E::Label4, E::Label5, E::Label6}) w.SetForeColor(label, kBlack);
  MarkPending(w, E::Picture1, E::Picture2);
  MarkPending(w, E::Picture3, E::Picture4);
  w.Refresh();

  const std::int32_t status = ctx_.api.RnGetStatus(ctx_.state.port);
  if (IsAcceptedStatus(status)) {
    // Every step runs whatever the one before showed; each shows its own
    // outcome.
    TransferFirmware(ctx_, k.firmwareFile);
    TransferColorData(ctx_, k.colorFile300);
    TransferColorData(ctx_, k.colorFile600);
    if (ctx_.state.ppos_set == kTrue) module2_.CarryOverPpos(kTrue);
    w.SetCaption(E::Text5, kCompleteMessage);
    w.SetEnabled(E::Command2, true);
  } else {
    w.SetForeColor(E::Text5, kRed);
    w.SetCaption(E::Text5, kPrinterErrorMessage);
    if (status == kStatusMedia) {
      w.SetForeColor(E::Text5, kRed);
      w.SetCaption(E::Text5, kMediaMessage);
    }
    w.SetEnabled(E::Command2, true);
    w.Refresh();
  }
  w.Refresh();

  starting_ = false;
  if (closePending_) Unload();
}

}  // namespace updtool
