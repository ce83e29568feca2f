// Building the two windows' controls from their design, and the fonts and
// places they get at a given DPI. One factory serves Form1 and
// frmPortSetting, keyed by element kind.
#pragma once

#include <windows.h>

#include <span>
#include <string>
#include <vector>

#include "window/layout.h"

namespace updtool::win32 {

inline constexpr int kTwipsPerInch = 1440;
inline constexpr wchar_t kIndicatorClass[] = L"UpdToolIndicator";

// A design length in twips, in pixels at `dpi`.
inline int Px(int twips, int dpi) {
  return MulDiv(twips, dpi, kTwipsPerInch);
}

// The window's face at one DPI: a normal and a bold font.
class Fonts {
 public:
  Fonts() = default;
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;
  ~Fonts() { Release(); }

  // The system's message font scaled to `dpi`, made smaller, a pixel at a
  // time, until every one of `texts` fits its width on one line.
  struct Need {
    std::wstring text;
    int width;  // pixels available
    bool bold;
  };
  void Fit(int dpi, std::span<const Need> texts);

  HFONT Normal() const { return normal_; }
  HFONT Bold() const { return bold_; }
  HFONT For(bool bold) const { return bold ? bold_ : normal_; }

 private:
  void Release();
  HFONT normal_ = nullptr;
  HFONT bold_ = nullptr;
};

// The width of `text` on one line in `font`.
int TextWidth(HFONT font, const std::wstring& text);

// Pixels of an element's width that its text cannot use: edges, margins,
// a button's frame.
int TextInset(ElementKind kind, int dpi);

// Creates the control of `design` as a child of `parent` with the control
// identifier `id`, placed for `dpi`. Nothing for the window itself.
HWND CreateControl(HINSTANCE instance, HWND parent, const ElementDesign& design, int id, int dpi);

// Places an existing control for `dpi` (after a DPI change).
void PlaceControl(HWND control, const ElementDesign& design, int dpi);

// The draw-list height of a combo box: its field and this many rows.
inline constexpr int kComboListRows = 8;

}  // namespace updtool::win32
