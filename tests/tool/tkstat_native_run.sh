#!/usr/bin/env bash
# The native tkstat program run as a shell would run it: libtkstat.so and the
# emulated printer's libtkmon.so beside it, printers from a file. Checks
# exit codes, the JSON on stdout, the update history and the machine-wide
# guard. Usage: tkstat_native_run.sh <folder of tkstat and its libraries>
# [<folder to keep every JSON document in, for the schema's check>]
set -uo pipefail
bin="$1"
docs="${2:-}"
kept=0
[[ -n "$docs" ]] && mkdir -p "$docs"
keep_document() {  # file: kept when it is a document not kept just before
  [[ -n "$docs" && -s "$1" && "$(head -c1 "$1")" == "{" ]] || return 0
  cmp -s "$1" "$docs/last" && return 0
  kept=$((kept + 1))
  cp "$1" "$docs/run-$kept.json" && cp "$1" "$docs/last"
}
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
check() {  # description, expected exit code, actual exit code, [file, text it must hold]
  local what="$1" want="$2" got="$3"
  keep_document "$work/out"
  if [[ "$got" != "$want" ]]; then
    echo "FAIL: $what: exit code $got, expected $want" >&2
    failures=$((failures + 1))
  elif [[ $# -ge 5 ]] && ! grep -qF -- "$5" "$4"; then
    echo "FAIL: $what: no '$5' in:" >&2
    cat "$4" >&2
    failures=$((failures + 1))
  else
    echo "ok: $what"
  fi
}

# A copy of the program folder without the second colour-data file.
mkdir -p "$work/prog"
cp "$bin/tkstat" "$bin/libtkstat.so" "$bin/libtkmon.so" "$bin/HR70_0130.S" \
  "$bin/HR70_300_0130.MTD" "$work/prog/"
printf 'HR70 Printer\tUSB001\t800\nLaser\tLPT1:\t0\n' >"$work/printers"
printf 'transcript_file = %s\n' "$work/transcript" >"$work/scenario"
export TK_PRINTERS="$work/printers" TKEMU_SCENARIO="$work/scenario"
export XDG_STATE_HOME="$work/state" TK_LOCK_DIR="$work"

"$bin/tkstat" list --json >"$work/out" 2>"$work/err"
check "list" 0 $? "$work/out" '"reason": "no bidirectional support"'
"$bin/tkstat" info --json >"$work/out" 2>"$work/err"
check "info" 0 $? "$work/out" '"firmware_version": "HR70  1.20"'
"$bin/tkstat" counters --printer Laser >"$work/out" 2>"$work/err"
check "a printer that is not usable" 2 $? "$work/err" 'not usable: no bidirectional support'
TK_PRINTERS=/dev/null "$bin/tkstat" status --json >"$work/out" 2>"$work/err"
check "no printer" 3 $? "$work/out" '"exit_code": 3'
TK_PRINTERS="$work/no-such-file" "$bin/tkstat" list >"$work/out" 2>"$work/err"
check "a printers file that is not there is named" 0 $? "$work/err" \
  "the printers file $work/no-such-file (TK_PRINTERS) cannot be read"
# Made under a strict umask, the guard's lock file is still every user's.
(umask 077 && "$work/prog/tkstat" update --yes --json >"$work/out" 2>"$work/err")
check "a missing data file" 5 $? "$work/out" '"failed_step": "data_files"'
check "the lock file open to every user" 666 "$(stat -c %a "$work/hrupdater-update.lock")"
check "its message" 5 5 "$work/err" 'HR70_600_0130.MTD File Not Opend'
"$bin/tkstat" history --json >"$work/out" 2>"$work/err"
check "the history" 0 $? "$work/out" '"failed_step": "data_files"'
[[ -f "$XDG_STATE_HOME/hrupdater/history.jsonl" ]] && lines=$(wc -l <"$XDG_STATE_HOME/hrupdater/history.jsonl")
check "one history line" 1 "${lines:-0}"

"$bin/tkstat" check >"$work/out" 2>"$work/err"
check "check: the update is due" 12 $?
check "check: nothing on standard output" 0 "$(wc -c <"$work/out")"

# A scenario the emulated printer cannot take, or cannot read, keeps its
# module and so the library from loading: a library error, as without the
# module, and the module's one line on stderr says why.
printf 'serial = HR7075000456\nmedia = 5x7\n' >"$work/bad.scenario"
TKEMU_SCENARIO="$work/bad.scenario" "$bin/tkstat" status --json >"$work/out" 2>"$work/err"
check "a bad scenario" 9 $? "$work/out" 'it needs libtkmon.so, which is missing or cannot be loaded'
check "its line on stderr" 9 9 "$work/err" "$work/bad.scenario:2: media \"5x7\": needs two letters"
TKEMU_SCENARIO="$work/absent.scenario" "$bin/tkstat" check >"$work/out" 2>"$work/err"
check "a scenario that cannot be read" 9 $? "$work/err" "$work/absent.scenario: cannot be read"
mkdir -p "$work/nomon"
cp "$bin/tkstat" "$bin/libtkstat.so" "$work/nomon/"
"$work/nomon/tkstat" status --json >"$work/out" 2>"$work/err"
check "no libtkmon.so" 9 $? "$work/out" 'it needs libtkmon.so, which is missing'
# The README's example scenario, as it stands.
TKEMU_SCENARIO="$(dirname "$0")/../../sim/example.scenario" "$bin/tkstat" info --json \
  >"$work/out" 2>"$work/err"
check "the example scenario" 0 $? "$work/out" '"media": "5x7"'

# The history: a line cut short before, then an append, which starts a line
# of its own; then a full disk (a file size limit), which leaves the file
# as it was; then a folder in its place, which has its own exit code.
hist="$XDG_STATE_HOME/hrupdater/history.jsonl"
printf '{"schema":1,"res' >>"$hist"
"$work/prog/tkstat" update --yes >"$work/out" 2>"$work/err"
"$bin/tkstat" history --json >"$work/out" 2>"$work/err"
status=$?
tr -d ' \n' <"$work/out" >"$work/flat"
check "an append after a half line" 0 $status "$work/flat" '"damaged_lines":[2]'
check "both records kept" 2 "$(grep -c '"program": "tkstat"' "$work/out")"
truncate -s $((64 * 1024 - 100)) "$hist"
before=$(stat -c %s "$hist")
(trap '' XFSZ && ulimit -f 64 && "$work/prog/tkstat" update --yes >"$work/out" 2>"$work/err")
check "a full disk" 5 $? "$work/err" 'the update history could not be written to'
check "no half line left" "$before" "$(stat -c %s "$hist")"
mv "$hist" "$work/hist.keep" && mkdir "$hist"
"$bin/tkstat" history --json >"$work/out" 2>"$work/err"
check "a folder in the history's place" 13 $? "$work/out" 'is a folder, not a file'
rmdir "$hist" && mv "$work/hist.keep" "$hist"

# A data file that is a pipe is refused, not read (reading it would wait).
mkdir -p "$work/fifo"
cp "$work/prog/"* "$work/fifo/"
mkfifo "$work/fifo/HR70_600_0130.MTD"
timeout 60 "$work/fifo/tkstat" update --yes --json >"$work/out" 2>"$work/err"
check "a data file that is a pipe" 5 $? "$work/err" 'HR70_600_0130.MTD is not a file'

# Another update holds the guard: nothing is sent.
sent_before=$(wc -l <"$work/transcript")
flock -n "$work/hrupdater-update.lock" "$bin/tkstat" update --yes --json >"$work/out" 2>"$work/err"
check "an update already running" 7 $? "$work/err" 'an update is already running on this PC'
check "nothing sent meanwhile" "$sent_before" "$(wc -l <"$work/transcript")"

# A lock file another user left readable only (as an older tkstat made it
# under root's umask) still lets this user take the guard.
if [[ $(id -u) == 0 ]] && command -v setpriv >/dev/null; then
  chmod 644 "$work/hrupdater-update.lock"
  chmod 755 "$work" "$work/prog"
  setpriv --reuid=65534 --regid=65534 --clear-groups env XDG_STATE_HOME="$work/nobody" \
    "$work/prog/tkstat" update --yes --json >"$work/out" 2>"$work/err"
  check "another user's lock file" 5 $? "$work/out" '"failed_step": "data_files"'
else
  echo "skipped: another user's lock file (needs root and setpriv)"
fi

# Ctrl+C and SIGTERM while the update runs: where END could end it (the
# printer reports a system error after its restart), the update ends there,
# with exit 8, its document and its history line; where END could not
# (the flash being written), the interrupt is refused and the update goes
# on. The three run at once, each with its own guard and history, on the
# printer's real waits (about 20 s).
interrupted() {  # name, signal, scenario line, text on standard error to wait for
  local dir="$work/sig-$1"
  mkdir -p "$dir"
  printf '%s\n' "$3" >"$dir/scenario"
  TKEMU_SCENARIO="$dir/scenario" XDG_STATE_HOME="$dir/state" TK_LOCK_DIR="$dir" \
    "$bin/tkstat" update --yes --json >"$dir/out" 2>"$dir/err" &
  local pid=$!
  for _ in $(seq 1 120); do
    grep -qF -- "$4" "$dir/err" && break
    sleep 0.5
  done
  kill "-$2" "$pid"
  wait "$pid"
  echo $? >"$dir/status"
}
interrupted int INT 'system_error_polls = 1000' 'SYSTEM ERROR' &
interrupted term TERM 'system_error_polls = 1000' 'SYSTEM ERROR' &
interrupted refused INT 'strict = 1' 'progress 40%' &
wait
for name in int term; do
  dir="$work/sig-$name"
  keep_document "$dir/out"
  check "SIG${name^^} where END could end it" 8 "$(cat "$dir/status")" "$dir/out" '"result": "ended"'
  check "SIG${name^^}: its history line" 8 8 "$dir/state/hrupdater/history.jsonl" '"result":"ended"'
done
dir="$work/sig-refused"
check "Ctrl+C while the flash is written" 0 "$(cat "$dir/status")" "$dir/err" \
  'the update cannot stop safely now'

exit $((failures > 0))
