#!/usr/bin/env bash
# Runs a wine command on a private Xvfb display, in a virtual desktop of the
# prefix named by WINEPREFIX, then turns the screenshots (BMP) it left under
# the given folder into PNG files.
# Usage: with-display.sh <screenshot folder> <command...>
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
shots="$1"
shift
xvfb-run -a -s "-screen 0 1280x1024x24" \
  bash -c '"$0"/wine-prefix.sh --desktop 1280x1024 && "${@}"; status=$?; wineserver -k; exit $status' \
  "$here" "$@"
status=$?
if command -v convert >/dev/null && [[ -d "$shots" ]]; then
  find "$shots" -name '*.bmp' | while read -r bmp; do
    convert "$bmp" "${bmp%.bmp}.png" && rm -f "$bmp"
  done
fi
exit $status
