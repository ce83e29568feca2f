#include "window/element_window.h"

namespace updtool {

ElementWindow::ElementWindow() {
  for (const ElementDesign& d : Form1Design()) {
    shown_[static_cast<std::size_t>(&d - Form1Design().data())] = {Text(d.content), d.foreColor,
                                                                   d.bold, true, d.enabled};
  }
}

void ElementWindow::Caption(Element e, const Text& text) {
  if (State(e).caption == text) return;
  State(e).caption = text;
  SetCaption(e, text);
}

void ElementWindow::ForeColor(Element e, Color color) {
  if (State(e).color == color) return;
  State(e).color = color;
  SetForeColor(e, color);
}

void ElementWindow::Bold(Element e, bool bold) {
  if (State(e).bold == bold) return;
  State(e).bold = bold;
  SetBold(e, bold);
}

void ElementWindow::Visible(Element e, bool visible) {
  if (State(e).visible == visible) return;
  State(e).visible = visible;
  SetVisible(e, visible);
}

void ElementWindow::Enabled(Element e, bool enabled) {
  if (State(e).enabled == enabled) return;
  State(e).enabled = enabled;
  SetEnabled(e, enabled);
}

void ElementWindow::Pair(Element blank, Element mark, bool done) {
  Visible(blank, !done);
  Visible(mark, done);
}

void ElementWindow::ShowTitle(const Text& title) {
  Caption(kTitleElement, title);
}

void ElementWindow::ShowStep(Step step, StepState state) {
  const StepElements e = ElementsOf(step);
  Pair(e.blank, e.mark, state == StepState::kDone);
  Bold(e.label, state == StepState::kCurrent || state == StepState::kFailed);
}

void ElementWindow::ShowFirmwareRow(const FirmwareRow& row) {
  const RowElements e = FirmwareRowElements();
  Caption(e.release, row.release);
  Caption(e.value, row.printer);
  ForeColor(e.value, ColorOf(row.printerTone));
  Pair(e.blank, e.mark, row.done);
}

void ElementWindow::ShowTableRow(ColorTable table, const TableRow& row) {
  const RowElements e = TableRowElements(table);
  Caption(e.value, row.version);
  ForeColor(e.value, ColorOf(row.versionTone));
  Caption(e.checksum, row.checksum);
  Enabled(e.checksum, row.checksumRead);
  ForeColor(e.checksum, ColorOf(row.checksumTone));
  Pair(e.blank, e.mark, row.done);
}

void ElementWindow::ShowMessage(MessageKind message) {
  ForeColor(kMessageLineElement, ColorOf(MessageTone(message)));
  Caption(kMessageLineElement, MessageText(message));
}

void ElementWindow::ShowButton(Button button, bool enabled) {
  Enabled(ButtonElement(button), enabled);
}

}  // namespace updtool
