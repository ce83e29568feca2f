#include "transfer/update_files.h"

namespace updtool {

UpdateFiles ReadUpdateFiles(ToolContext& ctx, bool withFirmware) {
  UpdateFiles files;
  const ToolConstants& k = ctx.constants;
  const auto read = [&](const Text& name, const FillRule& rule, LoadedFile& into,
                        const std::function<void()>& afterOpen) {
    into = LoadDataFile(ctx.files, name, rule, afterOpen);
    if (into.Loaded()) return true;
    files.failedName = name;
    files.failure = into.outcome;
    return false;
  };
  // The window catches up after each colour-data file has been opened.
  const auto refresh = [&] { ctx.window.Refresh(); };
  if (withFirmware && !read(k.firmwareFile, kFirmwareFill, files.firmware, {})) return files;
  if (!read(k.colorFile300, kColorDataFill, files.table300, refresh)) return files;
  read(k.colorFile600, kColorDataFill, files.table600, refresh);
  return files;
}

}  // namespace updtool
