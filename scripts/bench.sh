#!/usr/bin/env bash
# Runs the library's benchmarks (native, optimised build).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset native >/dev/null
cmake --build --preset native -j "$(nproc)" --target tkstat_bench
build/native/bench/tkstat_bench "$@"
