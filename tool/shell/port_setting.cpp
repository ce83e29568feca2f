#include "shell/port_setting.h"

namespace updtool {

void PortSetting::Load() {
  for (std::int16_t i = 0; i < state_.PrinterCount; ++i) {
    window_.AddComboItem(state_.PrinterName[static_cast<std::size_t>(i)]);
  }
  if (state_.PrinterCount > 0) window_.SetComboIndex(0);
}

void PortSetting::OkClick() {
  // The list takes only its own entries, so a selection is a valid index.
  state_.PrinterIndex = static_cast<std::int16_t>(window_.ComboIndex());
  window_.UnloadPortSetting();
}

}  // namespace updtool
