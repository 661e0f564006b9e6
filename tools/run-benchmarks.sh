#!/bin/sh
# Runs every benchmark in a throwaway home; each prints its own ratios.
# Arguments after the build folder go to every benchmark (a number of runs).
set -eu
build=$1
shift
status=0
for bench in "$build"/bin/bench_*; do
    [ -x "$bench" ] || continue
    echo "== $(basename "$bench")"
    QT_QPA_PLATFORM=offscreen sh tests/isolated.sh "$bench" "$@" || status=1
done
exit $status
