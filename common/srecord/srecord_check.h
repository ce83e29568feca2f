// The check of a firmware image of Motorola S-records, as the tool makes it
// before sending an image and the printer's boot loader makes it before
// programming one.
//
// An image is lines of records: 'S', the record type (0-3 or 5-9), then
// pairs of hex digits in either case: the byte count, the address (2 bytes
// for S0, S1, S5 and S9; 3 for S2, S6 and S8; 4 for S3 and S7), the data,
// and the checksum, the ones' complement of the low byte of the sum of the
// count, address and data bytes. The count covers the address, the data and
// the checksum. Each line ends in LF or CR LF, but for the last, which may
// lack its line end. At least one data record (S1-S3) comes before the one
// termination record (S7-S9), which is the last record: only blank lines
// may follow it, and none may come before it. A count record (S5, S6)
// holds in its address the number of data records before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tk::srec {

enum class Fault : std::uint8_t {
  kNone,
  kNotARecord,     // the line does not begin with 'S'
  kBadType,        // record type not 0-3 or 5-9 (S4 is never valid, nor a non-digit)
  kBadHex,         // a character that is not a hex digit, or an odd number of them
  kCountMismatch,  // the byte count differs from the bytes that follow it on the line
  kCountTooSmall,  // the count does not cover the type's address and the checksum
  kBadChecksum,
  kBadLineEnd,          // a CR not followed by LF, or any other control byte ending a line wrongly
  kBlankLine,           // a blank line before the termination record
  kNoDataRecord,        // no S1-S3 record before the termination record
  kNoTermination,       // no S7-S9 record at all
  kAfterTermination,    // a record after the termination record (a second one included)
  kCountRecordMismatch  // an S5/S6 count differs from the number of data records before it
};

struct Check {
  Fault fault = Fault::kNone;
  std::size_t line = 0;  // 1-based line of the fault; 0 when none
  bool Ok() const { return fault == Fault::kNone; }
};

// The first fault of the image in file order, with its line. Within a line
// the characters are read first (a control byte where a record character
// belongs is a wrong line end; a line with no digits after its type is not
// hex), then the count, the checksum, and the record's place in the image.
// After the termination record a line that is not blank is a record after
// it, unless it begins with a control byte (a wrong line end). No
// termination record names the last line (line 1 for no bytes at all); no
// data record names the termination record's line. One pass over the
// image, allocating nothing.
Check CheckImage(std::span<const std::uint8_t> image);

// The fault in plain words, lower case, for a message: "wrong checksum",
// "no termination record", ...
const char* FaultText(Fault fault);

}  // namespace tk::srec
