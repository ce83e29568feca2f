/*
 * Turns a print-position carry-over outcome into the short phrase a record's report uses:
 * "carried", or why it was not.
 */
#include "state/update_record.h"

namespace updtool {

const char* PposCarryReason(PposCarry carry) {
  switch (carry) {
    case PposCarry::kCarried:
      return "carried";
    case PposCarry::kNotAsked:
      return "not asked for";
    case PposCarry::kOtherVersion:
      return "the printer does not report a firmware version it applies to";
    case PposCarry::kNoResolution:
      return "the vertical resolution could not be read";
    case PposCarry::kAdjustmentUnreadable:
      return "the stored adjustment could not be read";
    case PposCarry::kDoesNotFit:
      return "the new value does not fit the field";
    case PposCarry::kWriteRefused:
      return "the write was refused";
    case PposCarry::kReadBackUnreadable:
      return "the value could not be read back";
    case PposCarry::kReadBackDiffers:
      return "the value read back differs from the one written";
  }
  // Reached only when `carry` holds a value that no case names, since the switch lists every
  // enumerator.
  return "unknown";
}

}  // namespace updtool
