#!/usr/bin/env bash
# Makes the wine prefix named by WINEPREFIX, of the width WINEARCH gives
# (see wine-env.sh), once. wineboot fixes the width when it creates it.
#   --desktop WxH   its programs run in a wine virtual desktop of that size,
#                   which draws the windows' title bars itself (there is no
#                   window manager under Xvfb)
#   --printer       installs "HR70 Printer" on USB001 (scripts/demo-printer.reg)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/wine-env.sh"
if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
  wineboot -i >/dev/null 2>&1
else
  # A prefix keeps the width it was made with; wine cannot run it as the other.
  made="$(sed -n 's/^#arch=//p' "$WINEPREFIX/system.reg")"
  if [[ "$made" != "$WINEARCH" ]]; then
    echo "wine-prefix.sh: $WINEPREFIX is $made, not $WINEARCH" >&2
    exit 1
  fi
fi
while [[ $# -gt 0 ]]; do
  case "$1" in
    --desktop)
      wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
      wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "$2" /f >/dev/null 2>&1
      shift 2
      ;;
    --printer)
      wine regedit /S "$here/demo-printer.reg"
      shift
      ;;
    *)
      echo "wine-prefix.sh: unknown option $1" >&2
      exit 2
      ;;
  esac
done
wineserver -w
