#!/usr/bin/env bash
# Builds everything, prepares a wine prefix with one usable printer on the
# emulated HR70, and runs UpdTool.exe: on your display when there is one
# (press START, then END), else under Xvfb, driven automatically, saving
# screenshots of the start, the middle and the end.
# The emulated printer keeps its state in build/demo/printer.state, so a
# second run finds the firmware already written; delete it to start over.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
source scripts/wine-env.sh
export WINEPREFIX="$PWD/build/wineprefix-demo"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)"
bin="$PWD/build/windows/bin"
mkdir -p build/demo
scripts/wine-prefix.sh --printer
scenario="$PWD/build/demo/printer.scenario"
{
  printf 'state_file = %s\n' "$(winepath -w "$PWD/build/demo/printer.state")"
  printf 'transcript_file = %s\n' "$(winepath -w "$PWD/build/demo/transcript.tsv")"
} >"$scenario"
export TKEMU_SCENARIO="$(winepath -w "$scenario")"

if [[ -n "${DISPLAY:-}" && -z "${CI:-}" ]]; then
  echo "UpdTool.exe is starting on your display."
  wine "$bin/UpdTool.exe"
else
  echo "No display: running UpdTool.exe under Xvfb and pressing its buttons."
  rm -rf "$bin/demo-shots"
  scripts/with-display.sh "$bin/demo-shots" wine "$bin/demo_driver.exe"
  echo "Screenshots: $(ls "$bin"/demo-shots/*.png | tr '\n' ' ')"
fi
echo "Transcript of the printer's exchanges: build/demo/transcript.tsv"
