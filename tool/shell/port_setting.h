// frmPortSetting: the user picks one of the usable printers.
#pragma once

#include "state/tool_state.h"
#include "state/window.h"

namespace updtool {

class PortSetting final : public PortSettingEvents {
 public:
  PortSetting(Window& window, ToolState& state) : window_(window), state_(state) {}

  // Shows the dialog modally; PrinterIndex holds the confirmed choice, or
  // stays as it was when the dialog is closed without OK.
  void Show() { window_.ShowPortSetting(*this); }

  // Lists PrinterName 0 to PrinterCount - 1, so that list positions are
  // indices into PrinterName, and selects the first.
  void Load() override;
  // PrinterIndex = the selected list position; the dialog closes.
  void OkClick() override;

 private:
  Window& window_;
  ToolState& state_;
};

}  // namespace updtool
