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

// The table's version and checksum as the printer reads them back, and
// whether each is the one written.
struct TableReply {
  Text version;
  bool versionConfirmed = false;
  Text checksum;
  bool checksumConfirmed = false;
};

TableReply ReadBack(ToolContext& ctx, const Text& version, const Text& checksum) {
  TableReply r;
  // The version must read back whole: a shorter or a longer one is another
  // table. A failed query shows an empty text and counts as a mismatch.
  std::array<char, kTextBufferSize> reply{};
  const std::int32_t v = ctx.api.RnGetColorDataVersion(ctx.state.port, reply.data());
  r.version = TakeReply(reply.data(), reply.size(), v);
  r.versionConfirmed = v >= 0 && Trim(r.version) == Trim(version);

  // Likewise the checksum: an empty or cut reply confirms nothing.
  reply.fill('\0');
  const std::int32_t c =
      std::min(ctx.api.RnGetColorDataChecksum(ctx.state.port, reply.data()), kChecksumWidth);
  r.checksum = TakeReply(reply.data(), reply.size(), c);
  r.checksumConfirmed = c >= 0 && Trim(r.checksum) == Trim(checksum);
  return r;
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

  const TableReply back = ReadBack(ctx, fileName, ctx.constants.*facts.checksum);
  ctx.view.ChangeTable(table, [&](TableRow& row) {
    row.version = back.version;
    if (!back.versionConfirmed) row.versionTone = Tone::kBad;
    row.checksum = back.checksum;
    row.checksumRead = true;
    row.checksumTone = back.checksumConfirmed ? Tone::kGood : Tone::kBad;
  });
  if (ctx.record != nullptr) {
    TableReadBack& noted = ctx.record->tables[first ? 0 : 1];
    noted.read = true;
    noted.version = Trim(PrinterText(ctx, back.version));
    noted.checksum = Trim(PrinterText(ctx, back.checksum));
  }
  if (!back.versionConfirmed || !back.checksumConfirmed) {
    NoteStep(ctx, facts.step, StepOutcome::kFailed,
             back.versionConfirmed ? u"checksum does not match" : u"version does not match");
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
