# Sourced: a quiet wine prefix of the build's own, 32-bit unless WINEARCH
# says win64 (the windows-x64 build's tests set both, for a prefix of their own).
export WINEPREFIX="${WINEPREFIX:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/wineprefix}"
export WINEARCH="${WINEARCH:-win32}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml="
