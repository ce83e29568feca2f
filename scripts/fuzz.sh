#!/usr/bin/env bash
# Builds the fuzzers (clang, libFuzzer, ASan + UBSan) and runs each for the
# given number of seconds (default 60), starting from its seed corpus.
# Usage: scripts/fuzz.sh [seconds] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
seconds="${1:-60}"
shift || true
cmake --preset fuzz >/dev/null
targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
  targets=($(ls tests/fuzz/corpus))
fi
for t in "${targets[@]}"; do
  cmake --build --preset fuzz -j "$(nproc)" --target "fuzz_$t"
  work="build/fuzz/corpus/$t"
  mkdir -p "$work"
  cp -n tests/fuzz/corpus/"$t"/* "$work"/ 2>/dev/null || true
  echo "== fuzz_$t for ${seconds}s"
  log="build/fuzz/fuzz_$t.log"
  status=0
  build/fuzz/tests/"fuzz_$t" "$work" -max_total_time="$seconds" -max_len=8192 \
    -print_final_stats=1 >"$log" 2>&1 || status=$?
  grep -E "^(Done|SUMMARY|stat::number_of_executed_units)|ERROR|DEADLYSIGNAL|cov: .*DONE" "$log" || true
  if [[ $status -ne 0 ]]; then
    echo "fuzz_$t found a fault; see $log" >&2
    exit 1
  fi
done
