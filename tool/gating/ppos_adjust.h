// Module2: the print-position adjustment, read and written through
// maintenance frames the tool builds itself (the library has no entry for
// them), and its carry-over after the update.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "protocol/commands.h"
#include "state/printer_session.h"
#include "state/tool_state.h"
#include "state/update_record.h"

namespace updtool {

inline constexpr std::size_t kCmdBufSize = 129;
inline constexpr std::size_t kRcvBufSize = 129;
inline constexpr std::int32_t kRcvCapacity = 128;
// The values a four-character field carries: sign and three digits.
inline constexpr std::int32_t kAdjustLimit = 999;

class Module2 {
 public:
  explicit Module2(PrinterSession& printer) : printer_(printer) {}

  // Writes escape, "P", the group cut or blank-padded to 6, the name cut or
  // padded to 16, and the length as eight digits (eight blanks when it is
  // negative: no payload) into CmdBuf. Returns 32, where a payload begins.
  std::int16_t BuildCmdHeader(const Text& group, const Text& name, std::int32_t length);

  // The maintenance reply's text before its first carriage return; empty
  // when the read fails or the reply holds no carriage return.
  Text ReadPposAdjust();

  // Sends "PPA", the value as sign and at least three digits, and a carriage
  // return (the payload's first 8 bytes). True when the library reports it
  // delivered.
  bool WritePposAdjust(std::int16_t value);

  // Moves the stored adjustment by 1.0 mm once the printer reports a new
  // "HR30 " firmware: kCarried when the value read back equals the one
  // written.
  PposCarry CarryOverPpos(bool enable);

  // The header BuildCmdHeader wrote last, as it goes out.
  std::span<const std::uint8_t> Header() const { return {CmdBuf.data(), tkproto::header::kSize}; }

 private:
  PrinterSession& printer_;
  // Send and receive areas for the whole run; never cleared, so bytes behind
  // a short reply keep what an earlier one left.
  std::array<std::uint8_t, kCmdBufSize> CmdBuf{};
  std::array<std::uint8_t, kRcvBufSize> RcvBuf{};
};

// The number that up to four characters of `text` from its fourth on
// express: blanks skipped, an optional leading sign, digits and a decimal
// fraction up to the first character that cannot continue it; 0 when
// nothing is readable.
float ReadAdjustValue(const Text& text);

}  // namespace updtool
