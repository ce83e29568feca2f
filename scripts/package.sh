#!/usr/bin/env bash
# Builds the programs of both Windows presets and packs them into one ZIP
# for technicians: x86\ (i686) and x64\ (x86-64), each with UpdTool.exe and
# TkStat.dll. The ZIP is written to build/windows.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)

cmake --preset windows-x64 >/dev/null
cmake --build --preset windows-x64 -j "$jobs" --target updtool tkstat
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
(cd build/windows && cpack)
