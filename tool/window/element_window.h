// A window built of the design's elements: shows the model's parts through
// the layout's elements, handing its implementation only the element
// changes that change something.
#pragma once

#include <array>
#include <cstddef>

#include "state/window.h"
#include "window/layout.h"

namespace updtool {

class ElementWindow : public Window {
 public:
  // What an element shows: its caption (the window's caption for Form1),
  // text colour, face, visibility and whether it is enabled.
  struct ElementState {
    Text caption;
    Color color = kBlack;
    bool bold = false;
    bool visible = true;
    bool enabled = true;
  };

  ElementWindow();

  void ShowTitle(const Text& title) override;
  void ShowStep(Step step, StepState state) override;
  void ShowFirmwareRow(const FirmwareRow& row) override;
  void ShowTableRow(ColorTable table, const TableRow& row) override;
  void ShowMessage(MessageKind message) override;
  void ShowButton(Button button, bool enabled) override;
  // What `e` shows now.
  const ElementState& Shown(Element e) const { return shown_[static_cast<std::size_t>(e)]; }

 protected:
  // The element changes, each called only when it changes the element.
  virtual void SetCaption(Element e, const Text& text) = 0;
  virtual void SetForeColor(Element e, Color color) = 0;
  virtual void SetBold(Element e, bool bold) = 0;
  virtual void SetVisible(Element e, bool visible) = 0;
  virtual void SetEnabled(Element e, bool enabled) = 0;

 private:
  // Keeps `value` in the element's `field` and hands it to `set`, when it
  // changes something.
  template <typename T, typename Set>
  void Change(Element e, T ElementState::*field, const T& value, Set set);
  void Caption(Element e, const Text& text);
  void ForeColor(Element e, Color color);
  void Bold(Element e, bool bold);
  void Visible(Element e, bool visible);
  void Enabled(Element e, bool enabled);
  // A check-mark pair: done shows the mark and hides the blank.
  void Pair(Element blank, Element mark, bool done);
  ElementState& State(Element e) { return shown_[static_cast<std::size_t>(e)]; }

  std::array<ElementState, static_cast<std::size_t>(Element::kCount)> shown_{};
};

}  // namespace updtool
