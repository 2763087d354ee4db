#!/bin/sh
# Renders every YM2610 reference script with ym2610-render and runs the comparison
# tool beside the references over the results, requiring an exact match.
# Usage: ym2610_compare.sh RENDER PYTHON REFERENCE_DIR OUT_DIR
set -eu
render=$1 python=$2 reference=$3 out=$4
mkdir -p "$out"
for script in "$reference"/*.txt; do
  case $script in *.reads.txt) continue ;; esac
  name=$(basename "$script" .txt)
  "$render" "$script" "$out/$name.raw"
done
exec "$python" "$reference/compare.py" "$reference" "$out" --require-exact
