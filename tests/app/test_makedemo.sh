#!/bin/sh
# "make demo" builds the program alone; the tests and benchmarks are left to
# "make check". Read from what make would run, so nothing is built here.
set -u
source=$2
plan=$(make -n -C "$source" demo BUILD=/nonexistent/kestrelbox-demo-build 2>&1) || {
    echo "FAIL: make -n demo failed:"
    printf '%s\n' "$plan"
    exit 1
}
builds=$(printf '%s\n' "$plan" | grep -e 'cmake --build' -e 'cmake  *--build' || true)
if [ -z "$builds" ]; then
    echo "FAIL: make demo builds nothing:"
    printf '%s\n' "$plan"
    exit 1
fi
status=0
printf '%s\n' "$builds" | while IFS= read -r line; do
    case $line in
    *"--target kestrelbox") echo "ok: $line" ;;
    *) echo "FAIL: builds more than the program: $line"; exit 1 ;;
    esac
done || status=1
printf '%s\n' "$plan" | grep -q 'run-samples.sh' || { echo "FAIL: make demo does not open the samples"; status=1; }
exit $status
