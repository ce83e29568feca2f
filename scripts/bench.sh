#!/usr/bin/env bash
# Benchmarks. Without arguments: the library's (native) and the full update
# by UpdTool.exe under wine. "lib" or "update" runs one of them; arguments
# after "lib" go to Google Benchmark.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
what="${1:-all}"
[[ $# -gt 0 ]] && shift

if [[ "$what" == all || "$what" == lib ]]; then
  cmake --preset native >/dev/null
  cmake --build --preset native -j "$(nproc)" --target tkstat_bench
  build/native/bench/tkstat_bench "$@"
fi

if [[ "$what" == all || "$what" == update ]]; then
  source scripts/wine-env.sh
  export WINEPREFIX="$PWD/build/wineprefix-bench"
  cmake --preset windows >/dev/null
  cmake --build --preset windows -j "$(nproc)" --target update_bench
  scripts/wine-prefix.sh --printer
  # Its own screenshot folder, so that those of the end-to-end tests stay.
  mkdir -p build/windows/bench-shots
  scripts/with-display.sh build/windows/bench-shots wine build/windows/bin/update_bench.exe
fi
