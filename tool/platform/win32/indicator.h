// The picture windows of the indicator pairs: each pair is two of them at
// the same place, a blank box and a box with a 13 x 13 blue check mark; the
// logic shows one and hides the other. Each tells assistive technology, as
// a check box named by its window text, what it marks and whether done.
#pragma once

#include <windows.h>

namespace updtool::win32 {

// Registers the window class (controls.h's kIndicatorClass). A window of it
// whose GWLP_USERDATA is 1 draws the check mark.
bool RegisterIndicatorClass(HINSTANCE instance);

}  // namespace updtool::win32
