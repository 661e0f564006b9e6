#!/bin/sh
# Starts the real program in a real X server with the desktop accessibility bus
# (AT-SPI) running, and checks through that bus what a screen reader needs:
# the window, lists, rows and buttons are there and named, the buttons report
# whether they can be used, selecting a row through the bus updates the
# toolbar, and the File menu's Quit ends the program cleanly.
set -eu
build=$1
source=$2
program="$build/bin/kestrelbox"
# Another end-to-end test runs its own checker in the same setting.
checker=${KESTRELBOX_ACCESSIBILITY_CHECKER:-"$source/tests/e2e/accessibility_check.py"}
# Debian's own interpreter: the AT-SPI bindings are Debian packages.
python=/usr/bin/python3

launcher=""
for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher \
    "$(command -v at-spi-bus-launcher 2>/dev/null || true)"; do
    if [ -n "$candidate" ] && [ -x "$candidate" ]; then
        launcher=$candidate
        break
    fi
done
schemas=""
for candidate in /usr/share/glib-2.0/schemas /usr/local/share/glib-2.0/schemas; do
    if [ -f "$candidate/gschemas.compiled" ]; then
        schemas=$candidate
        break
    fi
done
missing=""
[ -n "$launcher" ] || missing="$missing at-spi2-core"
[ -n "$schemas" ] || missing="$missing gsettings-desktop-schemas"
"$python" -c 'import pyatspi' 2>/dev/null || missing="$missing python3-pyatspi gir1.2-atspi-2.0 python3-gi"
command -v dbus-run-session >/dev/null 2>&1 || missing="$missing dbus-daemon"
command -v dbus-send >/dev/null 2>&1 || missing="$missing dbus-bin"
command -v Xvfb >/dev/null 2>&1 || missing="$missing xvfb"
command -v xauth >/dev/null 2>&1 || missing="$missing xauth"
if [ -n "$missing" ]; then
    echo "FAIL: missing Debian packages:$missing (tools/install-deps.sh installs them)" >&2
    exit 1
fi

mkdir -p "$HOME/Applications"
cp -R "$source/samples/Sandvox.app" "$HOME/Applications/"
cp -R "$source/samples/user-designs" "$XDG_DATA_HOME/Sandvox"

# Default editors, so opening a file from the window has somewhere to go.
sh "$source/tests/common/standin-apps.sh" kestrelbox-test-image "/bin/true %f" image/png
sh "$source/tests/common/standin-apps.sh" kestrelbox-test-text "/bin/true %f" text/plain

# Runs inside the X server and a private session bus.
cat > "$TMPDIR/session.sh" <<'SESSION'
#!/bin/sh
set -u
program=$1
launcher=$2
python=$3
checker=$4
schemas=$5
designs=$6
trash=$7

# Polls a command for up to $1 tenths of a second.
poll() {
    tenths=$1
    shift
    while ! "$@" >/dev/null 2>&1; do
        tenths=$((tenths - 1))
        [ "$tenths" -gt 0 ] || return 1
        sleep 0.1
    done
}
bus_owned() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus | grep -q 'boolean true'
}
running() { kill -0 "$1" 2>/dev/null; }

# The launcher reads its settings' schemas from the system, which the test's
# own data folders leave out.
GSETTINGS_SCHEMA_DIR=$schemas "$launcher" --launch-immediately &
bus=$!
if ! poll 200 bus_owned || ! dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
    org.a11y.Bus.GetAddress >/dev/null; then
    echo "FAIL: the accessibility bus launcher did not take org.a11y.Bus" >&2
    kill "$bus" 2>/dev/null
    exit 1
fi

QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 "$program" &
pid=$!
status=0
timeout 90 "$python" "$checker" "$pid" "$designs" "$trash" || status=$?

# The checker quits from the File menu when all went well.
if [ $status = 0 ] && ! poll 200 sh -c "! kill -0 $pid"; then
    echo "FAIL: the program was still running 20 s after Quit" >&2
    status=1
fi
if running "$pid"; then
    kill "$pid" 2>/dev/null
    wait "$pid"
    [ $status != 0 ] || status=1
else
    exit_status=0
    wait "$pid" || exit_status=$?
    if [ $exit_status != 0 ]; then
        echo "FAIL: the program exited with status $exit_status" >&2
        status=1
    fi
fi
kill "$bus" 2>/dev/null
wait "$bus" 2>/dev/null
exit $status
SESSION

if ! timeout 150 sh "$source/tests/common/with-xvfb.sh" -screen 0 1280x800x24 -- dbus-run-session -- \
    sh "$TMPDIR/session.sh" "$program" "$launcher" "$python" "$checker" "$schemas" \
    "$XDG_DATA_HOME/Sandvox" "$XDG_DATA_HOME/Trash"; then
    echo "FAIL: the program is not usable through the accessibility bus" >&2
    exit 1
fi
echo "$(basename "$checker" .py): passed"
