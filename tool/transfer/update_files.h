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
  // The first file that was not loaded, and why; empty when all were.
  Text failedName;
  LoadedFile::Outcome failure = LoadedFile::Outcome::kLoaded;

  bool Ok() const { return failedName.empty(); }
};

// Reads the firmware image (when `withFirmware`), then the first and the
// second colour-data file, stopping at the first that fails. Shows nothing;
// the caller shows the failure (ShowLoadFailure) where the update stops.
UpdateFiles ReadUpdateFiles(ToolContext& ctx, bool withFirmware);

}  // namespace updtool
