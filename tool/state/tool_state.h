// What every part of UpdTool shares for one run: the tool state, the build
// constants and colours.
// All texts of the tool are UTF-16 (std::u16string); the Windows layer
// converts to and from wchar_t, and the tool converts to single-byte text at
// each library call.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "tkstat.h"

namespace updtool {

using Text = std::u16string;

// 24-bit colours, red in the low byte.
using Color = std::uint32_t;
inline constexpr Color kBlack = 0;
inline constexpr Color kRed = 0x0000FF;
inline constexpr Color kBlue = 0xFF0000;

inline constexpr std::size_t kPrinterNameSlots = 11;

struct ToolState {
  std::array<Text, kPrinterNameSlots> PrinterName{};
  std::int16_t PrinterCount = 0;
  std::int16_t PrinterIndex = 0;
  std::int32_t port = 0;  // handle from RnInitialize; 0 until a port is registered
  // Start-up found that the print position is to be carried over.
  bool ppos_set = false;
};

// SHA-256 of each data file of the release, 64 lower-case hex digits.
struct ReleaseDigests {
  std::string firmware;
  std::string table300;
  std::string table600;
};
// The digests the build took from the release's data files.
ReleaseDigests BuiltReleaseDigests();

// Build constants. Tests build a tool for another target model by changing
// a copy; the program uses the defaults.
struct ToolConstants {
  Text targetModel = u"HR70";
  Text captionTail = u" Version Up Tool";
  Text firmwareVersion = u"HR70  1.30";
  Text firmwareFile = u"HR70_0130.S";
  Text colorFile300 = u"HR70_300_0130.MTD";
  Text colorFile600 = u"HR70_600_0130.MTD";
  Text checksum300 = u"FC36";
  Text checksum600 = u"8D66";
  ReleaseDigests digests = BuiltReleaseDigests();
};

// Title the host shows on message boxes, which carry none of their own.
// Kept as the printer's users know it (see the note in state/update_model.h).
inline constexpr char16_t kApplicationTitle[] = u"RO Vevovuv Iv Iver";

// The target model whose printers carry the print position over.
inline constexpr char16_t kPposModel[] = u"HR30";

}  // namespace updtool
