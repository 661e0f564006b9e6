#!/bin/sh
# Runs every benchmark in a throwaway home; each prints its own ratios.
set -eu
build=$1
status=0
for bench in "$build"/bin/bench_*; do
    [ -x "$bench" ] || continue
    echo "== $(basename "$bench")"
    QT_QPA_PLATFORM=offscreen sh tests/isolated.sh "$bench" || status=1
done
exit $status
