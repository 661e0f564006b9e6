#!/bin/sh
# Without a display the program says so in one line and exits non-zero,
# instead of letting Qt abort; set-ups that need no display still start.
set -u
build=$1
check() {
    description=$1
    shift
    output=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" 2>&1)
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
# A program that needs no display keeps running until it is stopped: the
# refusal comes at once, so any exit before the deadline is a refusal.
starts() {
    description=$1
    shift
    output=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 5 env "$@" 2>&1)
    status=$?
    if [ "$status" -ne 124 ]; then
        echo "FAIL ($description): ended with status $status instead of running, output:"
        printf '%s\n' "$output"
        return 1
    fi
    echo "ok ($description): started"
}
program="$build/bin/kestrelbox"
mkdir -p "$HOME/Applications/Sandvox.app/Contents/Designs"
fail=0
check "nothing set" "$program" || fail=1
check "X display with no server" DISPLAY=:97 "$program" || fail=1
check "X platform asked for" QT_QPA_PLATFORM=xcb "$program" || fail=1
check "fallback list, no display" "QT_QPA_PLATFORM=wayland;xcb" "$program" || fail=1
check "fallback list, X display with no server" "QT_QPA_PLATFORM=wayland;xcb" DISPLAY=:97 "$program" || fail=1
check "X platform as an argument" QT_QPA_PLATFORM=offscreen "$program" -platform xcb || fail=1
starts "offscreen platform as an argument" "$program" -platform offscreen || fail=1
starts "offscreen platform" QT_QPA_PLATFORM=offscreen "$program" || fail=1
exit $fail
