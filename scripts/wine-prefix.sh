#!/usr/bin/env bash
# Makes the 32-bit wine prefix named by WINEPREFIX, once. With --desktop WxH
# its programs run in a wine virtual desktop of that size, which draws the
# windows' title bars itself (there is no window manager under Xvfb).
set -euo pipefail
: "${WINEPREFIX:?WINEPREFIX must name the prefix}"
export WINEARCH=win32 WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="mscoree,mshtml="
if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
  wineboot -i >/dev/null 2>&1
fi
if [[ "${1:-}" == "--desktop" ]]; then
  wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "$2" /f >/dev/null 2>&1
fi
wineserver -w
