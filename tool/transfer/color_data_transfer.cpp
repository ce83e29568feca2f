#include "transfer/color_data_transfer.h"

#include <algorithm>
#include <array>
#include <string>

#include "protocol/commands.h"
#include "state/text.h"
#include "transfer/update_failure.h"

namespace updtool {
namespace {

struct TableFacts {
  std::int32_t progress;          // the bar once the table is confirmed
  Text ToolConstants::*fileName;  // also the table's version
  Text ToolConstants::*checksum;
  const char* step;  // in the update's record
};

constexpr TableFacts kTables[] = {
    {90, &ToolConstants::colorFile300, &ToolConstants::checksum300, kStepColorTable1},
    {100, &ToolConstants::colorFile600, &ToolConstants::checksum600, kStepColorTable2},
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
  const std::int32_t port = ctx.state.port;
  const bool first = table == ColorTable::kFirst;
  const TableFacts& facts = kTables[first ? 0 : 1];
  const Text& fileName = ctx.constants.*facts.fileName;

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
  const Text versionRead = TakeReply(reply.data(), reply.size(), v);
  const bool versionConfirmed = v >= 0 && Trim(versionRead) == Trim(fileName);

  // Likewise the checksum: an empty or cut reply confirms nothing.
  reply.fill('\0');
  const std::int32_t c =
      std::min(ctx.api.RnGetColorDataChecksum(port, reply.data()), kChecksumWidth);
  const Text checksumRead = TakeReply(reply.data(), reply.size(), c);
  const bool checksumConfirmed = c >= 0 && Trim(checksumRead) == Trim(ctx.constants.*facts.checksum);

  ctx.view.ChangeTable(table, [&](TableRow& row) {
    row.version = versionRead;
    if (!versionConfirmed) row.versionTone = Tone::kBad;
    row.checksum = checksumRead;
    row.checksumRead = true;
    row.checksumTone = checksumConfirmed ? Tone::kGood : Tone::kBad;
  });
  if (ctx.record != nullptr) {
    TableReadBack& back = ctx.record->tables[first ? 0 : 1];
    back.read = true;
    back.version = Trim(PrinterText(ctx, versionRead));
    back.checksum = Trim(PrinterText(ctx, checksumRead));
  }
  if (!versionConfirmed || !checksumConfirmed) {
    NoteStep(ctx, facts.step, StepOutcome::kFailed,
             versionConfirmed ? u"checksum does not match" : u"version does not match");
    ShowFailure(ctx, Step::kColorData, MessageKind::kColorDataError);
    return false;
  }
  NoteStep(ctx, facts.step, StepOutcome::kDone);
  ctx.view.ChangeTable(table, [](TableRow& row) { row.done = true; });
  ctx.view.SetProgress(facts.progress);
  if (!first) ctx.view.SetStep(Step::kColorData, StepState::kDone);
  ctx.view.Refresh();
  return true;
}

}  // namespace updtool
