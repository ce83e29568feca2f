/*
 * Turns the model's parts into element changes: each Show method looks up the elements that part
 * uses in the layout and routes every property through Change. Change keeps a cache of what each
 * element shows and calls a pure virtual setter only when the value differs. The cache starts from
 * the Form1 design, so a subclass's first setter calls are only the differences from the
 * design-time state.
 */
#include "window/element_window.h"

namespace updtool {

ElementWindow::ElementWindow() {
  for (const ElementDesign& d : Form1Design()) {
    // The offset of d in the design span is its Element value, because Form1Design lists elements
    // in enum order; every element starts visible, including both halves of each check-mark pair.
    shown_[static_cast<std::size_t>(&d - Form1Design().data())] = {Text(d.content), d.foreColor,
                                                                   d.bold, true, d.enabled};
  }
}

template <typename T, typename Set>
void ElementWindow::Change(Element e, T ElementState::*field, const T& value, Set set) {
  T& shown = State(e).*field;
  // An equal value stops here, so repeated Show calls with unchanged data never reach the
  // subclass; the cache is updated before the setter runs, so Shown already reports the new value
  // inside it.
  if (shown == value) return;
  shown = value;
  (this->*set)(e, value);
}

void ElementWindow::Caption(Element e, const Text& text) {
  Change(e, &ElementState::caption, text, &ElementWindow::SetCaption);
}

void ElementWindow::ForeColor(Element e, Color color) {
  Change(e, &ElementState::color, color, &ElementWindow::SetForeColor);
}

void ElementWindow::Bold(Element e, bool bold) {
  Change(e, &ElementState::bold, bold, &ElementWindow::SetBold);
}

void ElementWindow::Visible(Element e, bool visible) {
  Change(e, &ElementState::visible, visible, &ElementWindow::SetVisible);
}

void ElementWindow::Enabled(Element e, bool enabled) {
  Change(e, &ElementState::enabled, enabled, &ElementWindow::SetEnabled);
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
  // Only current and failed steps are bold; every other state leaves the label plain.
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
  // An unread checksum is disabled rather than hidden; its caption and colour are still applied.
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
