#include "gating/ppos_adjust.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "protocol/commands.h"
#include "state/text.h"

namespace updtool {
namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kShiftMm = 1.0;
constexpr std::uint8_t kCarriageReturn = 0x0D;

// The version prefixes the gate accepted before the update; a printer that
// still reports one of them has not taken the new firmware.
constexpr std::u16string_view kOldVersions[] = {u"HR30  1.01", u"HR30  1.00"};
constexpr std::u16string_view kModelPrefix = u"HR30 ";
constexpr std::u16string_view kReplyMark = u"PPA";

// Halves to even, the platform's default rounding.
double RoundToTenths(double x) {
  return std::nearbyint(x * 10.0) / 10.0;
}

}  // namespace

float ReadAdjustValue(const Text& text) {
  const Text field = text.size() > 3 ? text.substr(3, 4) : Text();
  double value = 0.0;
  double sign = 1.0;
  double scale = 0.0;  // > 0 once inside the fraction
  bool started = false;
  for (char16_t c : field) {
    if (c == u' ' || c == u'\t') continue;
    if (!started && (c == u'+' || c == u'-')) {
      sign = c == u'-' ? -1.0 : 1.0;
      started = true;
    } else if (c >= u'0' && c <= u'9') {
      started = true;
      if (scale > 0.0) {
        value += (c - u'0') * scale;
        scale /= 10.0;
      } else {
        value = value * 10.0 + (c - u'0');
      }
    } else if (c == u'.' && scale == 0.0) {
      started = true;
      scale = 0.1;
    } else {
      break;
    }
  }
  return static_cast<float>(sign * value);
}

std::int16_t Module2::BuildCmdHeader(const Text& group, const Text& name, std::int32_t length) {
  namespace header = tkproto::header;
  CmdBuf[0] = header::kIntroducer;
  CmdBuf[1] = header::kMark;
  header::PutPadded(Narrow(group), header::kGroupSize, &CmdBuf[header::kGroupAt]);
  header::PutPadded(Narrow(name), header::kNameSize, &CmdBuf[header::kNameAt]);
  std::uint8_t* field = &CmdBuf[header::kLengthAt];
  if (length < 0) {
    std::memcpy(field, header::kBlankLength.data(), header::kLengthSize);
  } else {
    // Zero-filled; a number of more digits than the field holds gives its
    // first eight.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%08d", static_cast<int>(length));
    std::memcpy(field, digits, header::kLengthSize);
  }
  return static_cast<std::int16_t>(header::kSize);
}

Text Module2::ReadPposAdjust() {
  constexpr auto kRead = tkproto::kPrintPositionRead;
  const std::int16_t size = BuildCmdHeader(Widen(kRead.group), Widen(kRead.name), -1);
  if (!printer_.ExchangeFrame({CmdBuf.data(), static_cast<std::size_t>(size)}, RcvBuf,
                              kRcvCapacity)) {
    return {};
  }
  const auto* end = std::find(RcvBuf.begin(), RcvBuf.end(), kCarriageReturn);
  if (end == RcvBuf.end()) return {};
  return Widen(std::string_view(reinterpret_cast<const char*>(RcvBuf.data()),
                                static_cast<std::size_t>(end - RcvBuf.begin())));
}

bool Module2::WritePposAdjust(std::int16_t value) {
  constexpr auto kWrite = tkproto::kPrintPositionWrite;
  const std::int16_t at = BuildCmdHeader(Widen(kWrite.group), Widen(kWrite.name), 8);
  char payload[16];
  std::snprintf(payload, sizeof payload, "PPA%c%03d\r", value < 0 ? '-' : '+',
                std::abs(static_cast<int>(value)));
  // Only the first 8 bytes fit the frame.
  std::memcpy(&CmdBuf[static_cast<std::size_t>(at)], payload, 8);
  return printer_.SendFrame({CmdBuf.data(), static_cast<std::size_t>(at + 8)});
}

PposCarry Module2::CarryOverPpos(bool enable) {
  if (!enable) return PposCarry::kNotAsked;

  // Only the version's first characters are looked at, whatever the count
  // said; a failed query gives no text.
  const Reading<PrinterReply> read = printer_.FirmwareVersion();
  const Text version = read ? read->whole : Text();
  if (Left(version, 5) != kModelPrefix) return PposCarry::kOtherVersion;
  for (std::u16string_view old : kOldVersions) {
    if (Left(version, 10) == old) return PposCarry::kOtherVersion;
  }

  // A resolution of 0 or below gives no usable conversion: nothing is read.
  const Reading<std::int32_t> res = printer_.Read(NumberQuery::kResolutionV);
  if (!res || *res <= 0) return PposCarry::kNoResolution;

  Text s = ReadPposAdjust();
  if (Left(s, 3) != kReplyMark) return PposCarry::kAdjustmentUnreadable;
  const float stored = ReadAdjustValue(s);

  const double x = (static_cast<double>(stored) / *res) * kMmPerInch;
  const auto mm = static_cast<float>(RoundToTenths(x) - kShiftMm);
  const double y = std::nearbyint((static_cast<double>(mm) / kMmPerInch) * *res);
  // Only values the four-character field carries are written.
  if (y < -kAdjustLimit || y > kAdjustLimit) return PposCarry::kDoesNotFit;
  const auto n = static_cast<std::int16_t>(y);

  if (!WritePposAdjust(n)) return PposCarry::kWriteRefused;
  s = ReadPposAdjust();
  if (Left(s, 3) != kReplyMark) return PposCarry::kReadBackUnreadable;
  return ReadAdjustValue(s) == static_cast<float>(n) ? PposCarry::kCarried
                                                     : PposCarry::kReadBackDiffers;
}

}  // namespace updtool
