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
# The longest input of each target. The emulator's stream is cut into send
# calls and every call goes through the whole printer, so an input costs in
# proportion to its length: 1 KiB holds a whole update's frames, a long
# payload's header (the reader takes any declared length), and enough
# one-byte calls for the printer's timed steps (the target's delays are a
# few calls long). The tool's input is the monitor's answers, one reply at
# most 4,199 bytes: 4.5 KiB holds a reply longer than the library's 4 KiB
# area and the rest of a whole update's answers (169 bytes when healthy).
# Longer inputs of these two reached no further branch of the printer or the
# tool, and ran at a third to a half of the rate. The library's target keeps
# 8 KiB. The S-record check's input is an image: 64 KiB holds some 800
# records of the sample's length, and lines of every length.
max_len() {
  case "$1" in
    emulator_frames) echo 1024 ;;
    tool_replies) echo 4608 ;;
    srecord_check) echo 65536 ;;
    *) echo 8192 ;;
  esac
}
for t in "${targets[@]}"; do
  cmake --build --preset fuzz -j "$(nproc)" --target "fuzz_$t"
  work="build/fuzz/corpus/$t"
  mkdir -p "$work"
  cp -n tests/fuzz/corpus/"$t"/* "$work"/ 2>/dev/null || true
  echo "== fuzz_$t for ${seconds}s"
  log="build/fuzz/fuzz_$t.log"
  status=0
  # Crash, leak, timeout and slow inputs go next to the log, not into the tree.
  build/fuzz/tests/"fuzz_$t" "$work" -max_total_time="$seconds" -max_len="$(max_len "$t")" \
    -artifact_prefix="build/fuzz/$t-" -print_final_stats=1 >"$log" 2>&1 || status=$?
  grep -E "^(Done|SUMMARY|stat::number_of_executed_units)|ERROR|DEADLYSIGNAL|cov: .*DONE" "$log" || true
  if [[ $status -ne 0 ]]; then
    echo "fuzz_$t found a fault; see $log" >&2
    exit 1
  fi
done
