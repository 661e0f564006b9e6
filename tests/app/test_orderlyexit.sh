#!/bin/sh
# Ends the real program the way logout, shutdown, a closed terminal and
# Control-C do (SIGTERM, SIGHUP, SIGINT) and checks that it ends in order:
# a pending text edit is written, or kept in a rescue file when the file was
# changed by another program meanwhile; placement and preferences are
# written; the exit code is 0.
set -eu
build=$1
source=$2
# The sessions below wait for the main window through it.
export MAIN_WINDOW="$source/tests/common/main-window.sh"
program="$build/bin/kestrelbox"
selection="$build/bin/kestrelbox-selection"
mkdir -p "$HOME/Applications" "$XDG_DATA_HOME/applications"
cp -R "$source/samples/Sandvox.app" "$HOME/Applications/"
design="$XDG_DATA_HOME/Sandvox/Mine.svxDesign"
mkdir -p "$design"
printf '<plist version="1.0"><dict/></plist>\n' > "$design/Info.plist"

# Default editors, so start-up asks nothing and shows no message box.
for kind in image text; do
    cat > "$XDG_DATA_HOME/applications/kestrelbox-test-$kind.desktop" <<ENTRY
[Desktop Entry]
Type=Application
Name=Test $kind editor
Exec=/bin/true %f
MimeType=$( [ $kind = image ] && echo image/png || echo text/plain );
ENTRY
done
cat > "$XDG_CONFIG_HOME/mimeapps.list" <<LIST
[Default Applications]
image/png=kestrelbox-test-image.desktop
text/plain=kestrelbox-test-text.desktop
LIST

# Runs inside the X server: one run of the program per signal.
cat > "$TMPDIR/session.sh" <<'SESSION'
#!/bin/sh
set -u
program=$1
selection=$2
design=$3
results=$4

start() {
    "$program" 2>"$results/$1.stderr" &
    pid=$!
    window=$(sh "$MAIN_WINDOW")
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
}

# Shows main.css in the text view and types X at its start, then waits
# until the program has handled the keys: the typed X, selected, is what
# the program hands out as the primary selection.
type_into_main_css() {
    # The user list fills the lower left; a click below its one row focuses it.
    xdotool mousemove --window "$window" 100 $((HEIGHT - 60)) click 1
    xdotool key Down Right Down Down
    # The text view fills the right side once the file is shown.
    xdotool mousemove --window "$window" $((WIDTH * 3 / 4)) $((HEIGHT / 2)) click 1
    xdotool key ctrl+Home
    xdotool type X
    xdotool key shift+Home
    tries=0
    while [ "$("$selection")" != X ]; do
        tries=$((tries + 1))
        if [ $tries -gt 100 ]; then
            echo "FAIL: the typed text never reached the text view" >&2
            kill -9 "$pid"
            return 1
        fi
        sleep 0.2
    done
}

# Sends the signal, then records the exit code, the design file and whether
# the preferences and placement files were written by this run.
finish() {
    kill "-$2" "$pid"
    status=0
    wait "$pid" || status=$?
    echo "$status" > "$results/$1.status"
    cp "$design/main.css" "$results/$1.main.css"
    folder="$XDG_CONFIG_HOME/kestrelbox"
    [ -s "$folder/Kestrelbox Preferences" ] && echo written > "$results/$1.prefs"
    grep -Eq '^Kestrelbox;-?[0-9]+;-?[0-9]+;[0-9]+;[0-9]+$' "$folder/Kestrelbox_WindowData" \
        && echo written > "$results/$1.placement"
    rm -f "$folder/Kestrelbox Preferences" "$folder/Kestrelbox_WindowData"
}

# SIGTERM while an edit is pending: the edit is written.
start term
type_into_main_css || exit 1
finish term TERM

# SIGHUP while the user is asked whether to replace a file that another
# program changed: nothing is replaced, the edit is kept in a rescue file.
printf 'body { color: red; }\n' > "$design/main.css"
start hup
type_into_main_css || exit 1
printf 'their version\n' > "$design/main.css"
xdotool mousemove --window "$window" 100 $((HEIGHT - 60)) click 1
tries=0
while [ "$(xdotool search --onlyvisible --name '^Kestrelbox$' | wc -l)" -lt 2 ]; do
    tries=$((tries + 1))
    if [ $tries -gt 100 ]; then
        echo "FAIL: no question about the changed file" >&2
        kill -9 "$pid"
        exit 1
    fi
    sleep 0.2
done
finish hup HUP

# SIGINT with nothing pending.
start int
finish int INT
SESSION

prefs="$XDG_CONFIG_HOME/kestrelbox/Kestrelbox Preferences"
placement="$XDG_CONFIG_HOME/kestrelbox/Kestrelbox_WindowData"
results="$TMPDIR/results"
mkdir -p "$results"
printf 'body { color: red; }\n' > "$design/main.css"
if ! timeout 200 sh "$source/tests/common/with-xvfb.sh" -screen 0 1280x800x24 -- sh "$TMPDIR/session.sh" "$program" "$selection" \
    "$design" "$results"; then
    echo "FAIL: the session did not run through" >&2
    cat "$results"/*.stderr >&2 2>/dev/null || true
    exit 1
fi

fail=0
check() {
    if ! eval "$2"; then
        echo "FAIL: $1" >&2
        fail=1
    fi
}
for run in term hup int; do
    check "exit code after SIG$run is $(cat "$results/$run.status" 2>/dev/null)" \
        "[ \"\$(cat '$results/$run.status')\" = 0 ]"
    check "preferences written at SIG$run" "[ -f '$results/$run.prefs' ]"
    check "placement written at SIG$run" "[ -f '$results/$run.placement' ]"
done
check "SIGTERM wrote the edit" "[ \"\$(cat '$results/term.main.css')\" = 'Xbody { color: red; }' ]"
check "SIGHUP left their version" "[ \"\$(cat '$results/hup.main.css')\" = 'their version' ]"
rescued="$XDG_DATA_HOME/kestrelbox/rescued/main.css"
check "SIGHUP kept the edit in $rescued" "[ \"\$(cat '$rescued' 2>/dev/null)\" = 'Xbody { color: red; }' ]"
check "the rescue file is named on stderr" "grep -q 'rescued/main.css' '$results/hup.stderr'"
[ $fail = 0 ] || { cat "$results"/*.stderr >&2; exit 1; }
echo "ok: SIGTERM wrote the edit, SIGHUP rescued it, SIGINT ended cleanly; each wrote both files, exit code 0"
