/*
 * Holds the two windows' design tables as constant arrays indexed by their enums, and answers each
 * lookup from an element, step, row, button, shown part or tone to the element or colour a window
 * uses. Design, Name and the span functions read the tables directly; ElementsOf,
 * FirmwareRowElements and TableRowElements fix which labels and picture pairs show each part of
 * the model, and CheckPairs gathers those pairs into one list. Rows keep the default enabled, bold
 * and colour unless they give them, so only Label6, Label18, Text1 and Text5 differ from the
 * defaults.
 */
#include "window/layout.h"

#include <array>
#include <cstddef>

namespace updtool {
namespace {

using K = ElementKind;

// clang-format off
constexpr std::array<ElementDesign, static_cast<std::size_t>(Element::kCount)> kForm1{{
    {"Form1", K::kWindow, kApplicationTitle, 0, 0, 5910, 5835},
    {"Label1", K::kLabel, u"New Firmware Ver", 120, 180, 1455, 255},
    {"Label2", K::kLabel, u"MTD Ver 600", 120, 1500, 1335, 255},
    {"Label3", K::kLabel, u"Status", 120, 2760, 735, 255},
    {"Label4", K::kLabel, u"", 2040, 120, 3495, 255},
    {"Label5", K::kLabel, u"", 2040, 1080, 2175, 255},
    {"Label6", K::kLabel, u"", 4920, 1080, 855, 255, false},
    {"Label7", K::kLabel, u"Printer Firm Ver", 120, 600, 1215, 255},
    {"Label8", K::kLabel, u"MTD Ver 300", 120, 1140, 1215, 255},
    {"Label9", K::kLabel, u"Sum", 4320, 1080, 495, 255},
    {"Label10", K::kLabel, u"Keep the printer on until the update has finished.", 135, 5400, 5625, 225},
    {"Label11", K::kLabel, u"", 2040, 1440, 2175, 255},
    {"Label12", K::kLabel, kStepTexts[0], 600, 3000, 4095, 255},
    {"Label13", K::kLabel, kStepTexts[1], 600, 3360, 4575, 255},
    {"Label14", K::kLabel, kStepTexts[2], 600, 3720, 4095, 255},
    {"Label15", K::kLabel, kStepTexts[3], 600, 4080, 4095, 375},
    {"Label16", K::kLabel, kStepTexts[4], 600, 4440, 4095, 375},
    {"Label17", K::kLabel, u"Sum", 4320, 1440, 495, 255},
    {"Label18", K::kLabel, u"", 4920, 1440, 855, 255, false},
    {"Text1", K::kTextBox, u"", 1680, 480, 3735, 375, true, true},
    {"Text5", K::kTextBox, u"", 120, 2160, 5655, 375, true, true, kBlue},
    {"Picture1", K::kPicture, u"", 1680, 120, 255, 255},
    {"Picture2", K::kCheckMark, u"", 1680, 120, 255, 255},
    {"Picture3", K::kPicture, u"", 1680, 1080, 255, 255},
    {"Picture4", K::kCheckMark, u"", 1680, 1080, 255, 255},
    {"Picture5", K::kPicture, u"", 240, 3000, 255, 255},
    {"Picture6", K::kCheckMark, u"", 240, 3000, 255, 255},
    {"Picture7", K::kPicture, u"", 240, 3360, 255, 255},
    {"Picture8", K::kCheckMark, u"", 240, 3360, 255, 255},
    {"Picture9", K::kPicture, u"", 240, 3720, 255, 255},
    {"Picture10", K::kCheckMark, u"", 240, 3720, 255, 255},
    {"Picture11", K::kPicture, u"", 240, 4080, 255, 255},
    {"Picture12", K::kCheckMark, u"", 240, 4080, 255, 255},
    {"Picture13", K::kPicture, u"", 240, 4440, 255, 255},
    {"Picture14", K::kCheckMark, u"", 240, 4440, 255, 255},
    // The second colour-data row: here the higher number is the blank.
    {"Picture15", K::kCheckMark, u"", 1680, 1440, 255, 255},
    {"Picture16", K::kPicture, u"", 1680, 1440, 255, 255},
    {"Command1", K::kButton, u"START", 4680, 2760, 1095, 495},
    {"Command2", K::kButton, u"END", 4680, 3480, 1095, 495},
    {"ProgressBar1", K::kProgressBar, u"", 1320, 4800, 3375, 495},
}};

// Rows must follow DialogElement order, since Design(DialogElement) picks a row by the enum's
// value.
constexpr std::array<ElementDesign, static_cast<std::size_t>(DialogElement::kCount)> kPortSetting{{
    {"frmPortSetting", K::kWindow, u"Printer setting", 0, 0, 2865, 1140},
    {"Label1", K::kLabel, u"Please select printer.", 120, 60, 2055, 195},
    {"Combo1", K::kComboList, u"", 120, 300, 2595, 300},
    {"Command1", K::kButton, u"OK", 840, 720, 1095, 315},
    // Closes the dialog as its close box does: the choice stays as it was.
    {"Command2", K::kButton, u"Cancel", 1995, 720, 735, 315},
}};
// clang-format on

}  // namespace

// e must be a real element, not kCount: its numeric value is the row's index in kForm1.
const ElementDesign& Design(Element e) {
  return kForm1[static_cast<std::size_t>(e)];
}
const ElementDesign& Design(DialogElement e) {
  return kPortSetting[static_cast<std::size_t>(e)];
}
std::string_view Name(Element e) {
  return Design(e).name;
}
std::string_view Name(DialogElement e) {
  return Design(e).name;
}
// The span covers the whole table, so position i is the design of Element i; the ElementWindow
// constructor relies on this to index its cache.
std::span<const ElementDesign> Form1Design() {
  return kForm1;
}
std::span<const ElementDesign> PortSettingDesign() {
  return kPortSetting;
}

StepElements ElementsOf(Step step) {
  // One entry per step, in Step order; in each entry the lower-numbered picture is the blank and
  // the higher-numbered one is the check mark.
  static constexpr StepElements kSteps[] = {
      {Element::Label12, Element::Picture5, Element::Picture6},
      {Element::Label13, Element::Picture7, Element::Picture8},
      {Element::Label14, Element::Picture9, Element::Picture10},
      {Element::Label15, Element::Picture11, Element::Picture12},
      {Element::Label16, Element::Picture13, Element::Picture14},
  };
  return kSteps[static_cast<std::size_t>(step)];
}

RowElements FirmwareRowElements() {
  return {Element::Label1, Element::Label4,   Element::Text1,
          Element::Text1,  Element::Picture1, Element::Picture2};
}

// The picture roles follow kForm1, where Picture15 is the kCheckMark and Picture16 the kPicture;
// any table other than kFirst gets the second row.
RowElements TableRowElements(ColorTable table) {
  // The second row's check mark has the lower number.
  return table == ColorTable::kFirst
             ? RowElements{Element::Label8, Element::Label5,   Element::Label5,
                           Element::Label6, Element::Picture3, Element::Picture4}
             : RowElements{Element::Label2,  Element::Label11,   Element::Label11,
                           Element::Label18, Element::Picture16, Element::Picture15};
}

std::array<CheckPair, 3 + kStepCount> CheckPairs() {
  std::array<CheckPair, 3 + kStepCount> pairs{};
  // n walks the array once: the three rows take positions 0 to 2 and the steps follow from 3, so n
  // ends exactly at the array's size.
  std::size_t n = 0;
  for (const RowElements& r : {FirmwareRowElements(), TableRowElements(ColorTable::kFirst),
                               TableRowElements(ColorTable::kSecond)}) {
    // A row's pair is labelled by its title element, a step's pair by its step label.
    pairs[n++] = {r.blank, r.mark, r.title};
  }
  for (std::size_t i = 0; i < kStepCount; ++i) {
    const StepElements e = ElementsOf(static_cast<Step>(i));
    pairs[n++] = {e.blank, e.mark, e.label};
  }
  return pairs;
}

Element ButtonElement(Button button) {
  // Any button other than kStart maps to the END element.
  return button == Button::kStart ? kStartElement : kEndElement;
}

std::optional<Button> ButtonOf(Element e) {
  // Inverts ButtonElement for the two button elements; every other element gives no button.
  if (e == kStartElement) return Button::kStart;
  if (e == kEndElement) return Button::kEnd;
  return std::nullopt;
}

Element ElementOf(ShownPart part) {
  switch (part) {
    case ShownPart::kFirmwareRelease:
      return Element::Label4;
    case ShownPart::kTableVersion1:
      return Element::Label5;
    case ShownPart::kTableChecksum1:
      return Element::Label6;
    case ShownPart::kTableVersion2:
      return Element::Label11;
    case ShownPart::kTableChecksum2:
      return Element::Label18;
    case ShownPart::kMessageLine:
      // The message line, and any value outside the listed cases, falls through to the
      // message-line element after the switch.
      break;
  }
  return kMessageLineElement;
}

Color ColorOf(Tone tone) {
  switch (tone) {
    case Tone::kGood:
      return kBlue;
    case Tone::kBad:
      return kRed;
    case Tone::kPlain:
      // Plain, and any value not listed, falls through to black.
      break;
  }
  return kBlack;
}

}  // namespace updtool
