#!/usr/bin/env bash
# Builds the Windows library and the emulated HR70 printer, and walks through
# the update under wine: firmware, flash restart, both colour-data tables.
# The printer keeps its state in build/demo-printer.state, so a second run
# finds the firmware already written (delete the file to start over).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
source scripts/wine-env.sh
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)" --target update_demo
[[ -f "$WINEPREFIX/system.reg" ]] || wineboot -i >/dev/null 2>&1
state="$PWD/build/demo-printer.state"
scenario="$PWD/build/demo-printer.scenario"
printf 'state_file = %s\n' "$(winepath -w "$state" 2>/dev/null)" >"$scenario"
export TKEMU_SCENARIO="$(winepath -w "$scenario" 2>/dev/null)"
wine build/windows/bin/update_demo.exe
