#!/usr/bin/env bash
# The demo: plays the sample plots through the real Win32 modules under Wine and writes what the
# devices would receive, with previews, into out/. Run through ./dev demo, which builds first
# and sets up the Wine prefix.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
win="$root/build/win32/bin"
native="$root/build/native/bin"
out="$root/out"
mkdir -p "$out"
# Every Wine run has a time limit, so that nothing can hang the demo.
wine_limit=120

echo "== pen plotter: samples/*.journal through penplot.dll"
for journal in "$root"/samples/*.journal; do
  name=$(basename "$journal" .journal)
  timeout --kill-after=10 "$wine_limit" wine "$win/orvhost.exe" plot "$win/penplot.dll" "$journal" -o "$out/$name.plt"
  "$native/plotview" "$out/$name.plt" -o "$out/$name.svg"
done

# Further parts of the demo (one script per module) run after this one.
for part in "$root"/tools/demo-*.sh; do
  [ -e "$part" ] && bash "$part"
done
echo "== done: see $out"
