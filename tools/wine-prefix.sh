#!/usr/bin/env bash
# Makes a Wine prefix for this project, or brings an existing one up to date, so that a program
# that crashes ends with its exception code instead of waiting in a debugger or a dialog:
#
#   tools/wine-prefix.sh PREFIX
#
# - AeDebug: Auto "1" (no "Do you wish to debug it?" box) and Debugger "" (no program). The key
#   must hold an empty value: without one, Wine falls back to starting winedbg --auto.
# - WineDbg: ShowCrashDialog 0, for a winedbg started by other means.
#
# Every Wine command here has a time limit. The settings are applied once; the file
# .orv-prefix-settings in the prefix records that they were.
set -euo pipefail
if [ $# -ne 1 ] || [ -z "$1" ]; then
  echo "usage: tools/wine-prefix.sh PREFIX" >&2
  exit 2
fi
export WINEPREFIX="$1"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win32

settings_version=1
marker="$WINEPREFIX/.orv-prefix-settings"
if [ -f "$WINEPREFIX/system.reg" ] && [ "$(cat "$marker" 2>/dev/null)" = "$settings_version" ]; then
  exit 0
fi

limit() { timeout --kill-after=10 "$@"; }
# Several test runs may start at once on a fresh build: one makes the prefix, the others wait.
mkdir -p "$(dirname "$WINEPREFIX")"
exec 9>"$WINEPREFIX.lock"
limit 600 flock 9

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "wine-prefix: making $WINEPREFIX" >&2
  limit 300 wineboot -i >/dev/null 2>&1 || true
fi
if [ "$(cat "$marker" 2>/dev/null)" != "$settings_version" ]; then
  aedebug='HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug'
  limit 60 wine reg add "$aedebug" /v Auto /t REG_SZ /d 1 /f >/dev/null
  limit 60 wine reg add "$aedebug" /v Debugger /t REG_SZ /d '' /f >/dev/null
  limit 60 wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
    >/dev/null
  # The registry reaches the files when the prefix's server ends.
  limit 60 wineserver -w || true
  echo "$settings_version" >"$marker"
fi
