#!/usr/bin/env bash
# Builds the programs of both Windows presets and packs them into one ZIP
# for technicians: x86\ (i686) and x64\ (x86-64), each with UpdTool.exe,
# tkstat.exe and TkStat.dll. The ZIP is written to build/windows. Beside it, each preset
# builds its MSI package with wixl (build/windows and build/windows-x64).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)

cmake --preset windows-x64 >/dev/null
cmake --build --preset windows-x64 -j "$jobs" --target updtool tkstat tkstat_cli msi
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
(cd build/windows && cpack)

echo "package.sh: the ZIP: build/windows/UpdTool-HR70-1.30-windows.zip"
for preset in windows windows-x64; do
  msi="$(sed -n 's/^TK_MSI_FILE:INTERNAL=//p' "build/$preset/CMakeCache.txt")"
  echo "package.sh: the MSI: ${msi#"$PWD/"}"
done
