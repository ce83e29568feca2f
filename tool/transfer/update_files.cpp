/*
 * Runs the pre-flight of the update's files: each is loaded by its kind's fill rule, an image is
 * checked as S-records, and each file's own bytes are hashed against the release's digest. The
 * first refusal records the name and message and stops further reading.
 */
#include "transfer/update_files.h"

#include <string>

#include "srecord/srecord_check.h"
#include "state/sha256.h"
#include "state/text.h"

namespace updtool {

Text ImageFault(const Text& name, std::span<const std::uint8_t> image) {
  const tk::srec::Check check = tk::srec::CheckImage(image);
  // An empty text means the image has no fault.
  if (check.Ok()) return {};
  return name + u": line " + Widen(std::to_string(check.line)) + u": " +
         Widen(tk::srec::FaultText(check.fault));
}

UpdateFiles ReadUpdateFiles(ToolContext& ctx, bool withFirmware) {
  UpdateFiles files;
  const ToolConstants& k = ctx.constants;
  // Returns false so that `read` can hand back its result directly.
  const auto refuse = [&](const Text& name, Text why) {
    files.failedName = name;
    files.failure = std::move(why);
    return false;
  };
  const auto read = [&](const Text& name, bool image, const std::string& digest, LoadedFile& into,
                        const std::function<void()>& afterOpen) {
    const FillRule& rule = image ? kFirmwareFill : kColorDataFill;
    into = LoadDataFile(ctx.files, name, rule, afterOpen);
    if (!into.Loaded()) return refuse(name, LoadFailureText(name, into.outcome));
    // What is wrong with an image says more than that it is not the
    // release's, so it comes first.
    if (image) {
      Text fault = ImageFault(name, into.FileBytes());
      if (!fault.empty()) return refuse(name, std::move(fault));
    }
    // Only the file's bytes are hashed, not the zero fill.
    const std::string actual = Sha256Hex(into.FileBytes());
    // An empty digest means hashing failed, so the file is refused rather than compared.
    if (actual.empty()) return refuse(name, name + u": its SHA-256 digest could not be computed.");
    if (actual != digest) {
      return refuse(name, name + u" is not the file of release " + k.firmwareVersion + u".");
    }
    return true;
  };
  // The window catches up after each colour-data file has been opened.
  const auto refresh = [&] { ctx.view.Refresh(); };
  // Without firmware, files.firmware stays unloaded.
  if (withFirmware && !read(k.firmwareFile, true, k.digests.firmware, files.firmware, {})) {
    return files;
  }
  if (!read(k.colorFile300, false, k.digests.table300, files.table300, refresh)) {
    return files;
  }
  // The result needs no check here, because a refusal is already recorded in files.
  read(k.colorFile600, false, k.digests.table600, files.table600, refresh);
  return files;
}

}  // namespace updtool
