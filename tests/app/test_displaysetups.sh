#!/bin/sh
# Set-ups that reach a display start the program and show its window: a
# fallback list of platforms, an X server reachable only through its abstract
# socket, the platform given as an argument.
set -eu
build=$1
source=$2
# The sessions below wait for the main window through it.
export MAIN_WINDOW="$source/tests/common/main-window.sh"
program="$build/bin/kestrelbox"
if ! command -v Xvfb >/dev/null 2>&1 || ! command -v xauth >/dev/null 2>&1 || ! command -v xdotool >/dev/null 2>&1; then
    echo "FAIL: missing Debian packages: xvfb xauth xdotool (tools/install-deps.sh installs them)" >&2
    exit 1
fi
# Sandvox where it is looked for, so that start-up asks nothing.
mkdir -p "$HOME/Applications"
cp -R "$source/samples/Sandvox.app" "$HOME/Applications/"

cat > "$TMPDIR/session.sh" <<'SESSION'
#!/bin/sh
set -u
program=$1
# Starts the program with the given environment and arguments and waits up to
# a minute for its main window.
shows_window() {
    description=$1
    shift
    env -u WAYLAND_DISPLAY "$@" >"$TMPDIR/output" 2>&1 &
    pid=$!
    status=0
    if sh "$MAIN_WINDOW" 60 >/dev/null; then
        echo "ok ($description)"
    else
        echo "FAIL ($description): no window; the program said:"
        cat "$TMPDIR/output"
        # What is needed to tell a program that hangs from one that ended or
        # shows some other window.
        if kill -0 "$pid" 2>/dev/null; then
            echo "The program still runs: state $(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null)," \
                "waiting in $(cat "/proc/$pid/wchan" 2>/dev/null); its threads:"
            for task in /proc/$pid/task/*; do
                echo "  $(cat "$task/comm" 2>/dev/null): $(cat "$task/wchan" 2>/dev/null)"
            done
        else
            wait "$pid"
            echo "The program ended with status $?."
        fi
        echo "Windows on the display:"
        for window in $(xdotool search --name '' 2>/dev/null); do
            echo "  $window \"$(xdotool getwindowname "$window" 2>/dev/null)\""
        done
        status=1
    fi
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return $status
}
fail=0
shows_window "fallback list" "QT_QPA_PLATFORM=wayland;xcb" "$program" || fail=1
shows_window "platform argument" QT_QPA_PLATFORM=offscreen "$program" -platform xcb || fail=1
# Hide the server's socket file: only its abstract socket is left.
number=${DISPLAY#:}
number=${number%%.*}
socket=/tmp/.X11-unix/X$number
mv "$socket" "$socket.hidden"
shows_window "abstract socket only" env -u QT_QPA_PLATFORM "$program" || fail=1
mv "$socket.hidden" "$socket"
exit $fail
SESSION

timeout 240 sh "$source/tests/common/with-xvfb.sh" -screen 0 1280x800x24 -- sh "$TMPDIR/session.sh" "$program"
