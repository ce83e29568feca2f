/*
 * Maps each message kind to its message-line text and its colour tone, and lists every text the
 * window must size itself for. kTexts is indexed by the kind's numeric value, so its order must
 * follow MessageKind exactly, with the empty line for kNone first; MessageLineTexts skips that
 * entry, and TextsToShow puts the release's values ahead of the message texts.
 */
#include "state/update_model.h"

#include <array>

namespace updtool {
namespace {

// Sized by kCount: a kind added without its text here would leave a null pointer in the last slot.
constexpr std::array<const char16_t*, static_cast<std::size_t>(MessageKind::kCount)> kTexts{
    u"",
    kUpToDateMessage,
    kUpdateDueMessage,
    kColorDataDueMessage,
    kNewerFirmwareMessage,
    kModelErrorMessage,
    kPrinterErrorMessage,
    kMediaMessage,
    kCompleteMessage,
    kSystemErrorMessage,
    kNoRestartMessage,
    kDataFileErrorMessage,
    kRewriteModeErrorMessage,
    kTransmitErrorMessage,
    kVersionErrorMessage,
    kColorDataErrorMessage,
    kPrintPositionErrorMessage,
};

// Every text but the empty line.
constexpr std::span<const char16_t* const> kShown{kTexts.data() + 1, kTexts.size() - 1};

}  // namespace

const char16_t* MessageText(MessageKind kind) {
  return kTexts[static_cast<std::size_t>(kind)];
}

// kNone, kUpToDate, kUpdateDue, kColorDataDue, kNewerFirmware and kComplete reach the default and
// show as good.
Tone MessageTone(MessageKind kind) {
  switch (kind) {
    case MessageKind::kModelError:
    case MessageKind::kPrinterError:
    case MessageKind::kMedia:
    case MessageKind::kSystemError:
    case MessageKind::kNoRestart:
    case MessageKind::kDataFileError:
    case MessageKind::kRewriteModeError:
    case MessageKind::kTransmitError:
    case MessageKind::kVersionError:
    case MessageKind::kColorDataError:
    case MessageKind::kPrintPositionError:
      return Tone::kBad;
    default:
      return Tone::kGood;
  }
}

std::span<const char16_t* const> MessageLineTexts() {
  return kShown;
}

// With the sixteen shown message texts this gives 21 entries: the five release values in row
// order, then one message-line entry per text.
std::vector<ShownText> TextsToShow(const ToolConstants& k) {
  std::vector<ShownText> texts = {
      {ShownPart::kFirmwareRelease, k.firmwareVersion}, {ShownPart::kTableVersion1, k.colorFile300},
      {ShownPart::kTableChecksum1, k.checksum300},      {ShownPart::kTableVersion2, k.colorFile600},
      {ShownPart::kTableChecksum2, k.checksum600},
  };
  for (const char16_t* message : MessageLineTexts()) {
    texts.push_back({ShownPart::kMessageLine, message});
  }
  return texts;
}

}  // namespace updtool
