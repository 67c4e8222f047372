#!/usr/bin/env bash
# raster-copy.sh SAMPLE MODE [OUT]: the copy of a sample plot that rasterjet plays in raster mode
# MODE, written to OUT (or to standard output). The samples are written for both drivers: the
# copy chooses the mode, a line weight (kept until the first endPlot resets it) and a dot size,
# and leaves out what only the pen plotter has: its moves, its pen-up and the checks of its pen
# position. Used by the demo (tools/demo-raster.sh) and by the tests that replay the demo's
# plots.
set -euo pipefail
if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: raster-copy.sh SAMPLE MODE [OUT]" >&2
  exit 2
fi
sample=$1
mode=$2
copy() {
  echo "# $(basename "$sample" .journal) for rasterjet in raster mode $mode (made by tools/demo-raster.sh)"
  echo "set rasterModeCode $mode"
  echo "set dotSize 0.5"
  echo "setLineWeight 3"
  grep -vE '^[[:space:]]*(moveTo|penUp|expect)([[:space:]]|$)' "$sample"
}
if [ $# -eq 3 ]; then copy > "$3"; else copy; fi
