// The progress on the window's taskbar button, where the system offers it
// (ITaskbarList3); where it does not, nothing happens and nothing fails.
#pragma once

#include <windows.h>

#include <cstdint>

#include "state/window.h"

struct ITaskbarList3;

namespace updtool::win32 {

class TaskbarProgress {
 public:
  TaskbarProgress() = default;
  TaskbarProgress(const TaskbarProgress&) = delete;
  TaskbarProgress& operator=(const TaskbarProgress&) = delete;
  ~TaskbarProgress();

  // The message the system sends once the button exists; call Attach then.
  static UINT ButtonCreatedMessage();
  void Attach(HWND window);

  void SetValue(std::int32_t value);
  void SetCourse(UpdateCourse course);

 private:
  void Show();

  HWND window_ = nullptr;
  ITaskbarList3* list_ = nullptr;
  std::int32_t value_ = 0;
  UpdateCourse course_ = UpdateCourse::kIdle;
};

}  // namespace updtool::win32
