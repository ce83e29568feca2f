/*
 * Judges a printer's firmware version text against the tool's. An exact match after trimming is
 * current. Otherwise the model word is compared without regard to case, with the carried prefixes
 * accepted for the print-position model. Otherwise the version is parsed as "<model>
 * <digits>.<digits>" and the two are compared as whole numbers of any length.
 */
#include "shell/version_check.h"

#include <optional>
#include <string_view>

#include "gating/ppos_model.h"
#include "state/text.h"

namespace updtool {
namespace {

char16_t Upper(char16_t c) {
  // Only ASCII letters are folded; any other character must match exactly.
  return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

bool SameIgnoringCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Upper(a[i]) != Upper(b[i])) return false;
  }
  return true;
}

bool IsDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

// A whole number of any length, as its digits without leading zeros, so
// that two compare without overflow: the longer is the greater, and two of
// one length compare as text.
std::u16string_view Significant(std::u16string_view digits) {
  // An all-zero run gives an empty view, so "000" and "0" compare equal.
  const std::size_t first = digits.find_first_not_of(u'0');
  return first == std::u16string_view::npos ? std::u16string_view() : digits.substr(first);
}

int CompareNumbers(std::u16string_view a, std::u16string_view b) {
  a = Significant(a);
  b = Significant(b);
  // For example, "007" against "12" becomes "7" against "12"; the lengths 1 and 2 differ, so the
  // result is -1 with no digit compared.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b) < 0 ? -1 : (a.compare(b) > 0 ? 1 : 0);
}

struct VersionNumbers {
  std::u16string_view major;
  std::u16string_view minor;
};

// "<model> <digits>.<digits>", blanks around it trimmed, one or more blanks
// after the model word.
std::optional<VersionNumbers> ReadNumbers(std::u16string_view v) {
  const std::size_t blank = v.find(u' ');
  // With no blank there is no model word; with the blank first, the model word is empty.
  if (blank == 0 || blank == std::u16string_view::npos) return std::nullopt;
  const std::size_t number = v.find_first_not_of(u' ', blank);
  if (number == std::u16string_view::npos) return std::nullopt;
  const std::u16string_view rest = v.substr(number);
  const std::size_t dot = rest.find(u'.');
  // This rejects ".5", "15" and "1."; a second dot is not skipped by the loop below and fails the
  // digit check.
  if (dot == 0 || dot == std::u16string_view::npos || dot + 1 == rest.size()) return std::nullopt;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (i != dot && !IsDigit(rest[i])) return std::nullopt;
  }
  return VersionNumbers{rest.substr(0, dot), rest.substr(dot + 1)};
}

}  // namespace

Text ModelWord(const Text& version) {
  const Text v = Trim(version);
  // With no blank, find gives npos and the whole trimmed text is the model word.
  return v.substr(0, v.find(u' '));
}

bool IsOtherModel(const Text& version, const ToolConstants& constants) {
  const Text v = Trim(version);
  if (v.empty()) return false;
  if (SameIgnoringCase(ModelWord(v), constants.targetModel)) return false;
  if (constants.targetModel == kPposModel) {
    for (std::u16string_view prefix : kPposCarriedPrefixes) {
      // Unlike the model word, a prefix is matched case-sensitively against the trimmed text.
      if (std::u16string_view(v).starts_with(prefix)) return false;
    }
  }
  return true;
}

bool IsNewerThan(const Text& printerVersion, const Text& toolVersion) {
  const Text p = Trim(printerVersion);
  const Text t = Trim(toolVersion);
  const auto printer = ReadNumbers(p);
  const auto tool = ReadNumbers(t);
  // A version that does not parse is never newer, so JudgeFirmware falls through to kDue.
  if (!printer || !tool) return false;
  const int major = CompareNumbers(printer->major, tool->major);
  if (major != 0) return major > 0;
  return CompareNumbers(printer->minor, tool->minor) > 0;
}

FirmwareFinding JudgeFirmware(const Text& printerVersion, const ToolConstants& constants) {
  // The exact match is tested first. A newer version of another model is reported as kOtherModel,
  // because the model test runs before the newer test.
  if (Trim(printerVersion) == Trim(constants.firmwareVersion)) return FirmwareFinding::kCurrent;
  if (IsOtherModel(printerVersion, constants)) return FirmwareFinding::kOtherModel;
  if (IsNewerThan(printerVersion, constants.firmwareVersion)) return FirmwareFinding::kNewer;
  return FirmwareFinding::kDue;
}

}  // namespace updtool
