// The elements of the main window Form1 and of the printer-selection dialog
// frmPortSetting: a closed set addressed by their design names, with each
// element's kind, design-time content and placement (twips) for a window
// to build, and which elements show which part of the update's model. Only
// the window implementations see these names; the logic speaks of steps,
// rows, the message line and buttons.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "state/update_model.h"

namespace updtool {

// Form1 and its elements; Form1 itself stands for the window's caption.
enum class Element : std::uint8_t {
  Form1,
  Label1,
  Label2,
  Label3,
  Label4,
  Label5,
  Label6,
  Label7,
  Label8,
  Label9,
  Label10,
  Label11,
  Label12,
  Label13,
  Label14,
  Label15,
  Label16,
  Label17,
  Label18,
  Text1,
  Text5,
  Picture1,
  Picture2,
  Picture3,
  Picture4,
  Picture5,
  Picture6,
  Picture7,
  Picture8,
  Picture9,
  Picture10,
  Picture11,
  Picture12,
  Picture13,
  Picture14,
  Picture15,
  Picture16,
  Command1,
  Command2,
  ProgressBar1,
  kCount
};

// frmPortSetting and its elements.
enum class DialogElement : std::uint8_t {
  frmPortSetting,
  Label1,
  Combo1,
  Command1,
  Command2,
  kCount
};

enum class ElementKind : std::uint8_t {
  kWindow,
  kLabel,
  kTextBox,
  kPicture,    // blank box of an indicator pair
  kCheckMark,  // 13 x 13 blue check mark of an indicator pair
  kButton,
  kProgressBar,  // range 0 to 100
  kComboList,    // drop-down list that takes only its own entries
};

struct ElementDesign {
  std::string_view name;
  ElementKind kind;
  std::u16string_view content;  // caption or text at design time
  std::int32_t left, top, width, height;
  bool enabled = true;
  bool bold = false;
  Color foreColor = kBlack;
};

const ElementDesign& Design(Element e);
const ElementDesign& Design(DialogElement e);
std::string_view Name(Element e);
std::string_view Name(DialogElement e);

// Every element of the two windows, in enum order.
std::span<const ElementDesign> Form1Design();
std::span<const ElementDesign> PortSettingDesign();

// The elements that show each part of the model.
struct StepElements {
  Element label;  // bold while the step is under way
  Element blank;  // shown until the step is done
  Element mark;   // the check mark, shown once it is done
};
StepElements ElementsOf(Step step);

struct RowElements {
  Element title;     // the row's name ("New Firmware Ver", "MTD Ver 300")
  Element release;   // the firmware row: the version the release installs
  Element value;     // the firmware row: the printer's version; a table: its version
  Element checksum;  // a table's checksum (the firmware row has none: its value box again)
  Element blank;
  Element mark;
};
RowElements FirmwareRowElements();
RowElements TableRowElements(ColorTable table);

// Every check-mark pair: the three rows, then the steps; `label` names what
// the pair marks.
struct CheckPair {
  Element blank;
  Element mark;
  Element label;
};
std::array<CheckPair, 3 + kStepCount> CheckPairs();

// The elements a window treats by their role, under the role's name.
inline constexpr Element kTitleElement = Element::Form1;
inline constexpr Element kMessageLineElement = Element::Text5;
inline constexpr Element kProgressElement = Element::ProgressBar1;
// The firmware row's box of the version the printer read back.
inline constexpr Element kFirmwareReadBackElement = Element::Text1;
inline constexpr Element kStartElement = Element::Command1;
inline constexpr Element kEndElement = Element::Command2;
// The printer choice's list and its buttons.
inline constexpr DialogElement kPrinterListElement = DialogElement::Combo1;
inline constexpr DialogElement kOkElement = DialogElement::Command1;
inline constexpr DialogElement kCancelElement = DialogElement::Command2;
Element ButtonElement(Button button);
// The button an element is, if it is one.
std::optional<Button> ButtonOf(Element e);
// Where a text the logic declares it shows appears.
Element ElementOf(ShownPart part);

// A tone as a colour.
Color ColorOf(Tone tone);

}  // namespace updtool
