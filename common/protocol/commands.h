// The printer's command language by name: the group and name of each
// command as its frame's header carries them, the letters before the number
// of a reply that holds one, and the layout of the header itself. The
// library and the tool write their headers from these facts; the emulated
// printer reads and writes frames with code of its own, so that a layout
// fault of theirs shows against it.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tkproto {

// The header every command frame begins with: escape, "P", the group and
// the name, each cut or padded with spaces to its width, then the payload's
// length as eight decimal digits, or eight spaces when no payload follows.
namespace header {
inline constexpr std::uint8_t kIntroducer = 0x1B;
inline constexpr std::uint8_t kMark = 'P';
inline constexpr std::uint8_t kPad = ' ';
inline constexpr std::size_t kGroupAt = 2;
inline constexpr std::size_t kGroupSize = 6;
inline constexpr std::size_t kNameAt = kGroupAt + kGroupSize;
inline constexpr std::size_t kNameSize = 16;
inline constexpr std::size_t kLengthAt = kNameAt + kNameSize;
inline constexpr std::size_t kLengthSize = 8;
inline constexpr std::size_t kSize = kLengthAt + kLengthSize;
static_assert(kSize == 32);
// The largest length the eight digits hold.
inline constexpr std::int32_t kLengthMax = 99'999'999;
// The length field of a frame without payload.
inline constexpr std::string_view kBlankLength = "        ";
static_assert(kBlankLength.size() == kLengthSize);

// Writes `text` into the `width` bytes at out, cut to them or padded with
// spaces: the form of the group and the name.
constexpr void PutPadded(std::string_view text, std::size_t width, std::uint8_t* out) {
  for (std::size_t i = 0; i < width; ++i) {
    out[i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : kPad;
  }
}
}  // namespace header

struct CommandName {
  std::string_view group;        // up to six characters, padded with spaces in the header
  std::string_view name;         // up to sixteen characters, padded likewise
  std::string_view prefix = {};  // the letters before the number of a number reply
};

namespace group {
inline constexpr std::string_view kStatus = "STATUS";
inline constexpr std::string_view kInfo = "INFO";
inline constexpr std::string_view kMaintenanceRead = "MNT_RD";
inline constexpr std::string_view kMaintenanceWrite = "MNT_WT";
inline constexpr std::string_view kControl = "CNTRL";
inline constexpr std::string_view kFirmwareUpdate = "FW_UPD";
inline constexpr std::string_view kTableRead = "TBL_RD";
inline constexpr std::string_view kTableWrite = "TBL_WT";
inline constexpr std::string_view kTableClear = "TBL_CL";
}  // namespace group

// Reads.
inline constexpr CommandName kStatus{group::kStatus, ""};
inline constexpr CommandName kFirmwareVersion{group::kInfo, "FVER"};
inline constexpr CommandName kSensor{group::kInfo, "SENSOR"};
inline constexpr CommandName kMedia{group::kInfo, "MEDIA"};
inline constexpr CommandName kPqty{group::kInfo, "PQTY", "PQTY"};
inline constexpr CommandName kResolutionH{group::kInfo, "RESOLUTION_H", "RH"};
inline constexpr CommandName kResolutionV{group::kInfo, "RESOLUTION_V", "RV"};
inline constexpr CommandName kFreeBuffer{group::kInfo, "FREE_PBUFFER", "FPB"};
inline constexpr CommandName kMediaLot{group::kInfo, "MLOT"};
inline constexpr CommandName kMediaColor{group::kInfo, "MCOLOR"};
inline constexpr CommandName kMediaQty{group::kInfo, "MQTY", "MQTY"};
inline constexpr CommandName kSerialNumber{group::kInfo, "SERIAL_NUMBER"};
inline constexpr CommandName kCounterLife{group::kMaintenanceRead, "COUNTER_LIFE", "CL"};
inline constexpr CommandName kCounterA{group::kMaintenanceRead, "COUNTER_A", "CA"};
inline constexpr CommandName kCounterB{group::kMaintenanceRead, "COUNTER_B", "CB"};
inline constexpr CommandName kCounterMatte{group::kMaintenanceRead, "COUNTER_MATTE", "CMAT"};
inline constexpr CommandName kCounterM{group::kMaintenanceRead, "COUNTER_M", "CM"};
inline constexpr CommandName kCounterP{group::kMaintenanceRead, "COUNTER_P", "CP"};
inline constexpr CommandName kColorChecksum{group::kMaintenanceRead, "CTRLD_CHKSUM"};
inline constexpr CommandName kMediaIdSet{group::kMaintenanceRead, "MEDIA_ID_SET", "MDID"};
inline constexpr CommandName kPrintPositionRead{group::kMaintenanceRead, "PRINT_POS_ADJUST"};
inline constexpr CommandName kColorVersionRead{group::kTableRead, "Version"};

// Writes.
inline constexpr CommandName kCounterClear{group::kMaintenanceWrite, "COUNTER_CLEAR"};
inline constexpr CommandName kCounterPSet{group::kMaintenanceWrite, "COUNTERP_SET"};
inline constexpr CommandName kPrintPositionWrite{group::kMaintenanceWrite, "PRINT_POS_ADJUST"};
inline constexpr CommandName kCutter{group::kControl, "CUTTER"};
inline constexpr CommandName kRetention{group::kControl, "RETENTION"};
inline constexpr CommandName kFlashRewrite{group::kFirmwareUpdate, "FLASH_REWRITE"};
inline constexpr CommandName kFlashProgram{group::kFirmwareUpdate, "FLASH_PROGRAM"};
inline constexpr CommandName kColorDataWrite{group::kTableWrite, "CTRLD_UPDATE_MT"};
inline constexpr CommandName kColorVersionWrite{group::kTableWrite, "Version"};
inline constexpr CommandName kColorDataClear{group::kTableClear, ""};

// A colour-data version travels in whole blocks of this many bytes.
inline constexpr std::size_t kVersionBlock = 16;

// n rounded up to whole version blocks; a multiple of the block stays as it
// is. A value above the type's last whole block wraps to 0.
template <std::unsigned_integral N>
constexpr N WholeBlocks(N n) {
  constexpr N kBlock = kVersionBlock;
  return static_cast<N>((n + (kBlock - 1)) / kBlock * kBlock);
}

}  // namespace tkproto
