#!/usr/bin/env bash
# Builds the Windows library and runs an example exchange with it under
# wine: a port registered, the status and firmware version asked for, and
# the frames that went to the language monitor.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
source scripts/wine-env.sh
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)" --target exchange_demo
[[ -f "$WINEPREFIX/system.reg" ]] || wineboot -i >/dev/null 2>&1
wine build/windows/bin/exchange_demo.exe
