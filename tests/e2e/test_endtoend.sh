#!/bin/sh
# Starts the real program in a real X server with a throwaway home holding the
# sample designs, saves a screenshot, quits from the keyboard, and checks the
# two files the program writes at exit.
set -eu
build=$1
source=$2
program="$build/bin/kestrelbox"
shot="$build/screenshots"
mkdir -p "$shot" "$HOME/Applications"
cp -R "$source/samples/Sandvox.app" "$HOME/Applications/"
cp -R "$source/samples/user-designs" "$XDG_DATA_HOME/Sandvox"

# Default editors, so opening a file from the window has somewhere to go.
sh "$source/tests/common/standin-apps.sh" kestrelbox-test-image "/bin/true %f" image/png
sh "$source/tests/common/standin-apps.sh" kestrelbox-test-text "/bin/true %f" text/plain

cat > "$TMPDIR/session.sh" <<'SESSION'
#!/bin/sh
set -eu
program=$1
shot=$2
screenshot=$3
main_window=$4
"$program" &
pid=$!
window=$(sh "$main_window")
sleep 1
"$screenshot" "$shot/main-window.png"
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers ctrl+q
status=0
wait "$pid" || status=$?
exit $status
SESSION

if ! timeout 120 sh "$source/tests/common/with-xvfb.sh" -screen 0 1280x800x24 -- sh "$TMPDIR/session.sh" "$program" "$shot" \
    "$build/bin/kestrelbox-screenshot" "$source/tests/common/main-window.sh"; then
    echo "FAIL: the program did not start and quit cleanly" >&2
    exit 1
fi

prefs="$XDG_CONFIG_HOME/kestrelbox/Kestrelbox Preferences"
placement="$XDG_CONFIG_HOME/kestrelbox/Kestrelbox_WindowData"
fail=0
location="$HOME/Applications/Sandvox.app"
expected=$(printf '%s' "$location" | wc -c)
# First byte: the stored location's length; then the location; seven empty paths; allowEdit true.
actual_length=$(od -An -tu1 -N1 "$prefs" | tr -d ' ')
[ "$actual_length" = "$expected" ] || { echo "FAIL: location length $actual_length, expected $expected"; fail=1; }
stored=$(dd if="$prefs" bs=1 skip=1 count="$expected" 2>/dev/null)
[ "$stored" = "$location" ] || { echo "FAIL: stored location '$stored'"; fail=1; }
tail_bytes=$(od -An -tx1 -j $((expected + 1)) "$prefs" | tr -d ' \n')
[ "$tail_bytes" = "0000000000000001" ] || { echo "FAIL: preferences end in $tail_bytes"; fail=1; }
lines=$(wc -l < "$placement")
[ "$lines" = 1 ] || { echo "FAIL: placement file has $lines lines"; fail=1; }
grep -Eq '^Kestrelbox;-?[0-9]+;-?[0-9]+;[0-9]+;[0-9]+$' "$placement" \
    || { echo "FAIL: placement line: $(cat "$placement")"; fail=1; }
[ -s "$shot/main-window.png" ] || { echo "FAIL: no screenshot"; fail=1; }
[ $fail = 0 ] && echo "end to end: started, quit from the keyboard, wrote both files; screenshot in $shot"
exit $fail
