#!/usr/bin/env bash
# The raster part of the demo: plays the sample plots through the real Win32 rasterjet.dll
# under Wine in all six raster mode codes and writes each PCL job, with a PNG of the page as the
# printer prints it, into out/: NAME-modeN.pcl and NAME-modeN.png. Run by tools/demo.sh (through
# ./dev demo, which builds first and sets up the Wine prefix).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# The build folders and the output folder may be given, e.g. to try other builds.
win="${ORV_WIN32_BIN:-$root/build/win32/bin}"
native="${ORV_NATIVE_BIN:-$root/build/native/bin}"
out="${ORV_DEMO_OUT:-$root/out}"
mkdir -p "$out"
wine_limit=120   # seconds for each Wine run

echo "== colour raster printer: samples/*.journal through rasterjet.dll, raster modes 80 to 85"
for journal in "$root"/samples/*.journal; do
  name=$(basename "$journal" .journal)
  for mode in 80 81 82 83 84 85; do
    base="$out/$name-mode$mode"
    "$root/tools/raster-copy.sh" "$journal" "$mode" "$base.journal"
    timeout --kill-after=10 "$wine_limit" wine "$win/orvhost.exe" plot "$win/rasterjet.dll" "$base.journal" -o "$base.pcl"
    "$native/pclview" "$base.pcl" -o "$base.png"
  done
done
