#include "transfer/color_data_transfer.h"

#include <algorithm>
#include <array>
#include <string>

#include "protocol/commands.h"
#include "state/text.h"
#include "transfer/update_failure.h"

namespace updtool {
namespace {

using E = Element;

struct TableRow {
  Element versionLabel;
  Element checksumLabel;
  Element blank;
  Element checkMark;
  std::int32_t progress;
  Text ToolConstants::*fileName;  // also the table's version
  Text ToolConstants::*checksum;
};

constexpr TableRow kRows[] = {
    {E::Label5, E::Label6, E::Picture3, E::Picture4, 90, &ToolConstants::colorFile300,
     &ToolConstants::checksum300},
    {E::Label11, E::Label18, E::Picture16, E::Picture15, 100, &ToolConstants::colorFile600,
     &ToolConstants::checksum600},
};

// The single-byte version text, followed by zero bytes up to the whole
// blocks that the library sends, with room for a terminating zero at least
// (a name of whole blocks gets one more block of zeros).
std::string VersionBytes(const Text& name) {
  std::string bytes = Narrow(name);
  bytes.resize(tkproto::WholeBlocks(bytes.size() + 1), '\0');
  return bytes;
}

}  // namespace

bool TransferColorData(ToolContext& ctx, ColorTable table, const LoadedFile& data) {
  Window& w = ctx.window;
  const std::int32_t port = ctx.state.port;
  const bool first = table == ColorTable::kFirst;
  const TableRow& row = kRows[first ? 0 : 1];
  const Text& fileName = ctx.constants.*row.fileName;

  if (first) {
    ctx.api.RnSetColorDataClear(port);
    ctx.clock.Sleep(kColorClearMs);
  }
  const std::string version = VersionBytes(fileName);
  ctx.api.RnSetColorDataVersion(port, version.data(), static_cast<std::int32_t>(fileName.size()));
  ctx.api.RnSetColorDataWrite(port, data.data.data(), data.Length());

  // The version must read back whole: a shorter or a longer one is another
  // table. A failed query shows an empty text and counts as a mismatch.
  std::array<char, kTextBufferSize> reply{};
  const std::int32_t v = ctx.api.RnGetColorDataVersion(port, reply.data());
  w.SetCaption(row.versionLabel, TakeReply(reply.data(), reply.size(), v));
  const bool versionConfirmed = v >= 0 && Trim(w.Caption(row.versionLabel)) == Trim(fileName);
  if (!versionConfirmed) w.SetForeColor(row.versionLabel, kRed);

  // Likewise the checksum: an empty or cut reply confirms nothing.
  reply.fill('\0');
  const std::int32_t c =
      std::min(ctx.api.RnGetColorDataChecksum(port, reply.data()), kChecksumWidth);
  w.SetCaption(row.checksumLabel, TakeReply(reply.data(), reply.size(), c));
  w.SetEnabled(row.checksumLabel, true);
  const bool checksumConfirmed =
      c >= 0 && Trim(w.Caption(row.checksumLabel)) == Trim(ctx.constants.*row.checksum);
  w.SetForeColor(row.checksumLabel, checksumConfirmed ? kBlue : kRed);

  const char* step = first ? kStepColorTable1 : kStepColorTable2;
  if (ctx.record != nullptr) {
    TableReadBack& back = ctx.record->tables[first ? 0 : 1];
    back.read = true;
    back.version = Trim(PrinterText(ctx, w.Caption(row.versionLabel)));
    back.checksum = Trim(PrinterText(ctx, w.Caption(row.checksumLabel)));
  }
  if (!versionConfirmed || !checksumConfirmed) {
    NoteStep(ctx, step, StepOutcome::kFailed,
             versionConfirmed ? u"checksum does not match" : u"version does not match");
    ShowFailure(ctx, kColorDataErrorMessage);
    return false;
  }
  NoteStep(ctx, step, StepOutcome::kDone);
  MarkDone(w, row.blank, row.checkMark);
  w.SetProgress(row.progress);
  if (!first) {
    MarkDone(w, E::Picture13, E::Picture14);
    w.SetBold(E::Label16, false);
  }
  w.Refresh();
  return true;
}

}  // namespace updtool
