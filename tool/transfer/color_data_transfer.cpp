#include "transfer/color_data_transfer.h"

#include "state/text.h"

namespace updtool {
namespace {

struct TableFacts {
  Text ToolConstants::*fileName;  // also the table's version
  Text ToolConstants::*checksum;
};

constexpr TableFacts kTables[] = {
    {&ToolConstants::colorFile300, &ToolConstants::checksum300},
    {&ToolConstants::colorFile600, &ToolConstants::checksum600},
};

// The view of a reply the row shows: as received, or empty when none came.
Text Shown(const Reading<PrinterReply>& reply) {
  return reply ? reply->received : Text();
}

}  // namespace

StepResult TransferColorData(ToolContext& ctx, ColorTable table, const LoadedFile& data) {
  PrinterSession& printer = ctx.printer;
  const bool first = table == ColorTable::kFirst;
  const TableFacts& facts = kTables[first ? 0 : 1];
  const Text& fileName = ctx.constants.*facts.fileName;

  if (first) {
    printer.ClearColorData();
    ctx.clock.Sleep(kColorClearMs);
  }
  printer.SetColorDataVersion(fileName);
  printer.WriteColorData(data.data);

  // Both must read back whole: a shorter or a longer version is another
  // table, and an empty or cut checksum confirms nothing. A failed query
  // shows an empty text.
  const Reading<PrinterReply> version = printer.Read(TextQuery::kColorDataVersion);
  const Reading<PrinterReply> checksum = printer.Read(TextQuery::kColorDataChecksum);
  const bool versionConfirmed = version && version->Is(fileName);
  const bool checksumConfirmed = checksum && checksum->Is(ctx.constants.*facts.checksum);
  ctx.view.ChangeTable(table, [&](TableRow& row) {
    row.version = Shown(version);
    if (!versionConfirmed) row.versionTone = Tone::kBad;
    row.checksum = Shown(checksum);
    row.checksumRead = true;
    row.checksumTone = checksumConfirmed ? Tone::kGood : Tone::kBad;
  });
  if (ctx.record != nullptr) {
    TableReadBack& noted = ctx.record->tables[first ? 0 : 1];
    noted.read = true;
    noted.version = version ? version->text : Text();
    noted.checksum = checksum ? checksum->text : Text();
  }
  if (!versionConfirmed || !checksumConfirmed) {
    return StepResult::Failed(versionConfirmed ? u"checksum does not match"
                                               : u"version does not match");
  }
  ctx.view.ChangeTable(table, [](TableRow& row) { row.done = true; });
  return StepResult::Done();
}

}  // namespace updtool
