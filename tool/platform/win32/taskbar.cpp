/*
 * Shows update progress on the window's taskbar button through ITaskbarList3. SetValue and
 * SetCourse store their value and Attach stores the window, and each then redraws through Show,
 * which does nothing until both the window and the list exist.
 */
#include "platform/win32/taskbar.h"

#include <shobjidl.h>

namespace updtool::win32 {

TaskbarProgress::~TaskbarProgress() {
  if (list_ != nullptr) list_->Release();
}

UINT TaskbarProgress::ButtonCreatedMessage() {
  // Registered on the first call only; every later call returns the same message number.
  static const UINT message = RegisterWindowMessageW(L"TaskbarButtonCreated");
  return message;
}

void TaskbarProgress::Attach(HWND window) {
  window_ = window;
  // The list is created once, so a later Attach keeps it.
  if (list_ == nullptr) {
    void* list = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_ITaskbarList3, &list))) {
      list_ = static_cast<ITaskbarList3*>(list);
      if (FAILED(list_->HrInit())) {
        list_->Release();
        list_ = nullptr;
      }
    }
  }
  // Puts up any value and course set before the button existed.
  Show();
}

void TaskbarProgress::SetValue(std::int32_t value) {
  value_ = value;
  Show();
}

void TaskbarProgress::SetCourse(UpdateCourse course) {
  course_ = course;
  Show();
}

void TaskbarProgress::Show() {
  if (list_ == nullptr || window_ == nullptr) return;
  TBPFLAG state = TBPF_NOPROGRESS;
  switch (course_) {
    case UpdateCourse::kRunning:
      state = TBPF_NORMAL;
      break;
    case UpdateCourse::kTrouble:
    case UpdateCourse::kStopped:
      state = TBPF_ERROR;  // red
      break;
    case UpdateCourse::kIdle:
    case UpdateCourse::kDone:
      break;
  }
  list_->SetProgressState(window_, state);
  // The value is out of 100, so 40 fills 40%.
  if (state != TBPF_NOPROGRESS) {
    list_->SetProgressValue(window_, static_cast<ULONGLONG>(value_), 100);
  }
}

}  // namespace updtool::win32
