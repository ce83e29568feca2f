#include "transfer/color_data_transfer.h"

#include <algorithm>
#include <array>
#include <string>

#include "state/text.h"
#include "transfer/data_file.h"

namespace updtool {
namespace {

using E = Element;

struct TableRow {
  Element versionLabel;
  Element checksumLabel;
  Element blank;
  Element checkMark;
  std::int32_t progress;
  bool first;
};

constexpr TableRow kFirstTable{E::Label5, E::Label6, E::Picture3, E::Picture4, 90, true};
constexpr TableRow kSecondTable{E::Label11, E::Label18, E::Picture16, E::Picture15, 100, false};

// The single-byte version text, followed by zero bytes up to the multiple
// of 16 that the library sends.
std::string VersionBytes(const Text& name) {
  std::string bytes = Narrow(name);
  bytes.resize((bytes.size() / 16 + 1) * 16, '\0');
  return bytes;
}

}  // namespace

void TransferColorData(ToolContext& ctx, const Text& fileName) {
  Window& w = ctx.window;
  const std::int32_t port = ctx.state.port;

  const LoadedFile data = LoadDataFile(ctx.files, fileName, kColorDataFill, [&] { w.Refresh(); });
  if (!data.Loaded()) {
    ShowLoadFailure(w, fileName, data.outcome);
    return;
  }

  // The first table is known by its name; any other name is the second.
  const TableRow& row = Trim(fileName) == Trim(w.Caption(E::Label5)) ? kFirstTable : kSecondTable;
  if (row.first) {
    ctx.api.RnSetColorDataClear(port);
    ctx.clock.Sleep(kColorClearMs);
  }
  const std::string version = VersionBytes(fileName);
  ctx.api.RnSetColorDataVersion(port, version.data(), static_cast<std::int32_t>(fileName.size()));
  ctx.api.RnSetColorDataWrite(port, data.data.data(), data.Length());

  // Each check compares no more characters than the printer returned. A
  // failed query shows an empty text and counts as a mismatch.
  std::array<char, kTextBufferSize> reply{};
  const std::int32_t v = ctx.api.RnGetColorDataVersion(port, reply.data());
  const Text expectedVersion = Left(w.Caption(row.versionLabel), v);
  w.SetCaption(row.versionLabel, TakeReply(reply.data(), reply.size(), v));
  if (v < 0 || Trim(w.Caption(row.versionLabel)) != Trim(expectedVersion)) {
    w.SetForeColor(row.versionLabel, kRed);
  }

  reply.fill('\0');
  const std::int32_t c =
      std::min(ctx.api.RnGetColorDataChecksum(port, reply.data()), kChecksumWidth);
  // The read-back must carry the whole expected checksum: an empty or cut
  // reply confirms nothing, so it is not compared with as few characters.
  const Text expectedSum = Left(w.Caption(row.checksumLabel) + u"    ", kChecksumWidth);
  w.SetCaption(row.checksumLabel, TakeReply(reply.data(), reply.size(), c));
  w.SetEnabled(row.checksumLabel, true);
  if (c >= 0 && Trim(w.Caption(row.checksumLabel)) == Trim(expectedSum)) {
    w.SetForeColor(row.checksumLabel, kBlue);
    MarkDone(w, row.blank, row.checkMark);
  } else {
    w.SetForeColor(row.checksumLabel, kRed);
  }

  w.SetProgress(row.progress);
  if (!row.first) {
    MarkDone(w, E::Picture13, E::Picture14);
    w.SetBold(E::Label16, false);
  }
  w.Refresh();
}

}  // namespace updtool
