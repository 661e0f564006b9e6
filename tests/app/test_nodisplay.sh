#!/bin/sh
# Without a display the program says so in one line and exits non-zero,
# instead of letting Qt abort.
set -u
build=$1
check() {
    description=$1
    shift
    output=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" "$build/bin/kestrelbox" 2>&1)
    status=$?
    lines=$(printf '%s\n' "$output" | wc -l)
    if [ "$status" -eq 0 ] || [ "$status" -ge 128 ] || [ "$lines" -ne 1 ]; then
        echo "FAIL ($description): status $status, output:"
        printf '%s\n' "$output"
        return 1
    fi
    case $output in
    kestrelbox:*display*) echo "ok ($description): $output" ;;
    *) echo "FAIL ($description): unexpected message: $output"; return 1 ;;
    esac
}
fail=0
check "nothing set" || fail=1
check "X display with no server" DISPLAY=:97 || fail=1
check "X platform asked for" QT_QPA_PLATFORM=xcb || fail=1
exit $fail
