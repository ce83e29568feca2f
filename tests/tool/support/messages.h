// The texts the technician reads, written out once for every test that
// checks them. They are not taken from the tool's own constants, so that a
// text changed or mistyped there shows here as a failure. The old
// spellings ("botton", "Compleat") are the ones the printer's users know.
#pragma once

#include <cstddef>
#include <string_view>

namespace updtool::testing {

// An ASCII text in each form a test compares with: UTF-16 (the tool's
// Text), wide (what a Windows window reads back) and UTF-8 (tkstat's JSON
// and history).
template <std::size_t N>
struct ShownText {
  // Implicit, so that a literal declares one.
  constexpr ShownText(const char (&text)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
      utf8[i] = text[i];
      utf16[i] = static_cast<char16_t>(text[i]);
      wide[i] = static_cast<wchar_t>(text[i]);
    }
  }
  constexpr std::string_view Utf8() const { return {utf8, N - 1}; }
  constexpr std::u16string_view Utf16() const { return {utf16, N - 1}; }
  constexpr std::wstring_view Wide() const { return {wide, N - 1}; }

  char utf8[N]{};
  char16_t utf16[N]{};
  wchar_t wide[N]{};
};

// The message line.
inline constexpr ShownText kUpToDate{"** Firmware is already written.**     Please END."};
inline constexpr ShownText kUpdateDue{"** Firmware Update.**   Push START button."};
inline constexpr ShownText kColorDataDue{"** MTD data update.**   Push START button."};
inline constexpr ShownText kNewerFirmware{"** Newer firmware in printer **  Push START button."};
inline constexpr ShownText kModelError{"** Printer model error **     Push END button."};
inline constexpr ShownText kPrinterError{"** Printer error **     Push END botton."};
inline constexpr ShownText kMedia{"* Error * Push END botton & Please attach the Media."};
inline constexpr ShownText kComplete{"** Compleat **     Push END button."};
inline constexpr ShownText kSystemError{"** SYSTEM ERROR ** Turn off the Printer. "};
inline constexpr ShownText kNoRestart{"** No reply for 10 minutes **  Push END button."};
inline constexpr ShownText kDataFileError{"** Data file error **     Push END button."};
inline constexpr ShownText kRewriteModeError{"** Rewrite mode error **     Push END button."};
inline constexpr ShownText kTransmitError{"** Firmware transmit error **     Push END button."};
inline constexpr ShownText kVersionError{"** Firmware version error **     Push END button."};
inline constexpr ShownText kColorDataError{"** MTD data error **     Push END button."};
inline constexpr ShownText kPrintPositionError{"** Installed; set the print position by hand **"};

// The message boxes of start-up.
inline constexpr ShownText kNoPrinter{"A usable printer is not connected or the power is not on."};
inline constexpr ShownText kRegisterError{"Error!"};

}  // namespace updtool::testing
