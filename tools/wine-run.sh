#!/usr/bin/env bash
# Runs a Win32 program under Wine as the build's tests do (it is the win32 preset's emulator, so
# CTest runs every Win32 test program, its test listing and every journal run through it):
#
#   tools/wine-run.sh PROGRAM [ARGS...]
#
# - in the project's prefix, build/wineprefix, whatever the shell holds in WINEPREFIX (so that a
#   test never lands in $HOME/.wine), or in the one that ORV_WINEPREFIX names (the automation
#   tests have their own); the prefix is made and set up first if need be (tools/wine-prefix.sh);
# - quietly, with no Mono or Gecko, 32-bit;
# - with a time limit: ORV_WINE_TIME_LIMIT seconds (default 900), then the program is ended.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export WINEPREFIX="${ORV_WINEPREFIX:-$(dirname "$here")/build/wineprefix}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win32
"$here/wine-prefix.sh" "$WINEPREFIX"
exec timeout --kill-after=10 "${ORV_WINE_TIME_LIMIT:-900}" wine "$@"
