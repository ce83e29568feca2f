// The update's pre-flight: every data file the update sends is read, and
// judged, before anything that changes the printer is sent. The bytes read
// here are the bytes sent; no file is read twice.
#pragma once

#include "state/context.h"
#include "transfer/data_file.h"

namespace updtool {

struct UpdateFiles {
  LoadedFile firmware;  // not read when only the colour data is written
  LoadedFile table300;
  LoadedFile table600;
  // The first file refused, and why, in the words of the message box;
  // empty when all were taken.
  Text failedName;
  Text failure;

  bool Ok() const { return failedName.empty(); }
};

// Reads the firmware image (when `withFirmware`), then the first and the
// second colour-data file, stopping at the first refused. A file is refused
// when it cannot be loaded, when the image is not sound S-records, or when
// its SHA-256 is not that of this release's file. Shows nothing; the caller
// shows the failure where the update stops.
UpdateFiles ReadUpdateFiles(ToolContext& ctx, bool withFirmware);

// Why a firmware image is not sound, in the message box's words
// ("HR70_0130.S: line 10233: wrong checksum"); empty when it is.
Text ImageFault(const Text& name, std::span<const std::uint8_t> image);

}  // namespace updtool
