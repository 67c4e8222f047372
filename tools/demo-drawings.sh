#!/usr/bin/env bash
# The plot-file part of the demo: plays each public drawing of samples/drawings (the HP-GL and
# DXF files that MANIFEST.tsv lists) through the real Win32 penplot.dll and rasterjet.dll under
# Wine, on the default device (HP-GL at true size, DXF fitted to A4), and writes into
# out/drawings/: NAME.plt with NAME.svg (what the pen plotter draws), NAME.pcl with NAME.png (the
# page as the printer prints it), and small
# previews side by side in previews/: NAME-penplot.png and NAME-rasterjet.png, each at most 360
# pixels wide, the plotter's on the raster page's sheet. Run by tools/demo.sh (through
# ./dev demo, which builds first and sets up the Wine prefix).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
win="${ORV_WIN32_BIN:-$root/build/win32/bin}"
native="${ORV_NATIVE_BIN:-$root/build/native/bin}"
out="${ORV_DEMO_OUT:-$root/out}/drawings"
drawings="$root/samples/drawings"
mkdir -p "$out/previews"
wine_limit=120   # seconds for each Wine run

echo "== plot files: samples/drawings through penplot.dll and rasterjet.dll"
tail -n +2 "$drawings/MANIFEST.tsv" | cut -f1 | while read -r file; do
  [ -n "$file" ] || continue
  name="${file%.*}"
  timeout --kill-after=10 "$wine_limit" wine "$win/orvhost.exe" plot "$win/penplot.dll" \
    "$drawings/$file" -o "$out/$name.plt"
  "$native/plotview" "$out/$name.plt" -o "$out/$name.svg"
  timeout --kill-after=10 "$wine_limit" wine "$win/orvhost.exe" plot "$win/rasterjet.dll" \
    "$drawings/$file" -o "$out/$name.pcl"
  # pclview says "page 1: W x H pixels ...": the sheet in steps, for the plotter's preview.
  sheet=$("$native/pclview" "$out/$name.pcl" -o "$out/$name.png" |
    sed -n 's/.*page 1: \([0-9]*\) x \([0-9]*\) pixels.*/\1,\2/p')
  "$native/inkpreview" "$out/$name.pcl" -o "$out/previews/$name-rasterjet.png" --width 360
  "$native/inkpreview" "$out/$name.plt" -o "$out/previews/$name-penplot.png" --width 360 \
    --sheet "$sheet"
done
