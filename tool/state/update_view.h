// The logic's hold on the update's model: each change is made here, kept in
// the model, and handed to the window at once, so that the window shows
// exactly what the model holds and the logic judges by the model alone.
#pragma once

#include <utility>

#include "state/update_model.h"
#include "state/window.h"

namespace updtool {

class UpdateView {
 public:
  explicit UpdateView(Display& window) : window_(window) {}

  const UpdateModel& Model() const { return model_; }

  void SetTitle(Text title) {
    model_.title = std::move(title);
    window_.ShowTitle(model_.title);
  }
  void SetStep(Step step, StepState state) {
    model_.StepOf(step) = state;
    window_.ShowStep(step, state);
  }
  // Changes the firmware row (`change` is handed the row), then shows it.
  template <typename Change>
  void ChangeFirmware(Change&& change) {
    change(model_.firmware);
    window_.ShowFirmwareRow(model_.firmware);
  }
  template <typename Change>
  void ChangeTable(ColorTable table, Change&& change) {
    change(model_.Table(table));
    window_.ShowTableRow(table, model_.Table(table));
  }
  void SetMessage(MessageKind message) {
    model_.message = message;
    window_.ShowMessage(message);
  }
  void SetButton(Button button, bool enabled) {
    (button == Button::kStart ? model_.buttons.start : model_.buttons.end) = enabled;
    window_.ShowButton(button, enabled);
  }
  void SetProgress(std::int32_t value) {
    model_.progress = value;
    window_.ShowProgress(value);
  }
  void SetCourse(UpdateCourse course) {
    model_.course = course;
    window_.ShowCourse(course);
  }
  void Refresh() { window_.Refresh(); }

 private:
  Display& window_;
  UpdateModel model_;
};

}  // namespace updtool
