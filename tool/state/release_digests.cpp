#include "state/tool_state.h"

namespace updtool {
namespace {

// Written by the build from the release's data files (TK_RELEASE_DATA_DIR).
#include "release_digests.inc"

}  // namespace

ReleaseDigests BuiltReleaseDigests() {
  return {kFirmwareDigest, kTable300Digest, kTable600Digest};
}

}  // namespace updtool
