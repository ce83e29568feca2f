#include "gating/ppos_model.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "state/text.h"

namespace updtool {
namespace {

// Serials that carry the refused prefix and are accepted all the same.
constexpr std::array<std::u16string_view, 7> kAcceptedSerials{
    u"HR3X75000001", u"HR3X75000002", u"HR3X75000003", u"HR3X75000004",
    u"HR3X75000005", u"HR3X75000006", u"HR3X75000007"};
constexpr std::u16string_view kRefusedSerialPrefix = u"HR3X";

// Versions whose adjustment is carried over; their first 10 characters count.
constexpr std::u16string_view kCarriedVersions[] = {u"HR30  1.01     ", u"HR30  1.00A    "};
constexpr std::int64_t kVersionWidth = 10;
constexpr std::u16string_view kOtherHr30 = u"HR30 ";

constexpr std::int64_t Width(std::u16string_view literal) {
  return static_cast<std::int64_t>(literal.size());
}

bool StartsAs(const Text& text, std::u16string_view literal) {
  return Left(text, Width(literal)) == literal;
}

}  // namespace

bool CheckPposModel(PrinterSession& printer, const Text& versionText) {
  const Reading<PrinterReply> serial = printer.Read(TextQuery::kSerialNumber);
  // A failed or short serial does not refuse: the version decides alone.
  if (serial && serial->count >= Width(kAcceptedSerials[0])) {
    const Text first = Left(serial->received, Width(kAcceptedSerials[0]));
    const bool listed = std::find(kAcceptedSerials.begin(), kAcceptedSerials.end(), first) !=
                        kAcceptedSerials.end();
    if (!listed && StartsAs(first, kRefusedSerialPrefix)) return false;
  }

  for (std::u16string_view carried : kCarriedVersions) {
    if (Left(versionText, kVersionWidth) == carried.substr(0, kVersionWidth)) return true;
  }
  if (StartsAs(versionText, kOtherHr30)) return false;
  for (std::u16string_view prefix : kPposCarriedPrefixes) {
    if (StartsAs(versionText, prefix)) return true;
  }
  return false;
}

}  // namespace updtool
