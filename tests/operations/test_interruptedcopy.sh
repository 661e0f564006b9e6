#!/bin/sh
# Ends the real program while it duplicates a 200 MiB design: SIGTERM must
# cancel the copy and end the program in order, SIGKILL may leave only the
# copy's hidden working name, and the next start removes that leftover.
# Neither may leave anything under the copy's own name.
set -eu
build=$1
source=$2
# The sessions below wait for the main window through it.
export MAIN_WINDOW="$source/tests/common/main-window.sh"
program="$build/bin/kestrelbox"
mkdir -p "$HOME/Applications" "$XDG_DATA_HOME/applications"
cp -R "$source/samples/Sandvox.app" "$HOME/Applications/"
designs="$XDG_DATA_HOME/Sandvox"
design="$designs/Huge.svxDesign"
mkdir -p "$design/images"
printf '<plist version="1.0"><dict><key>CFBundleName</key><string>Huge</string></dict></plist>\n' \
    > "$design/Info.plist"
# 200 MiB in 16 KiB pieces: many files, as designs have, make a copy that
# lasts long enough to be interrupted.
head -c 200M /dev/urandom | split -b 16k -a 4 - "$design/images/part-"
# Hidden items that are not leftovers of this program's copies: the start-up
# clean-up must leave them (process 1 runs and started before they were made).
printf 'mine\n' > "$designs/.notes.txt"
mkdir "$designs/.Other.svxDesign.kestrelbox-partial-1-abc123"

# Default editors, so start-up asks nothing and shows no message box.
sh "$source/tests/common/standin-apps.sh" kestrelbox-test-image "/bin/true %f" image/png
sh "$source/tests/common/standin-apps.sh" kestrelbox-test-text "/bin/true %f" text/plain

# Runs inside the X server.
cat > "$TMPDIR/session.sh" <<'SESSION'
#!/bin/sh
set -u
program=$1
designs=$2
results=$3

start() {
    "$program" 2>>"$results/$1.stderr" &
    pid=$!
    window=$(sh "$MAIN_WINDOW")
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
}

copy_exists() {
    ls -A "$designs" | grep -q -e '^Huge copy\.svxDesign$' -e '^\.Huge copy\.svxDesign\.kestrelbox-partial-'
}

# Selects the one user design and clicks Duplicate, the first button of the
# toolbar under the menu bar; waits until the copy has begun, then stops the
# whole program there, so the copy is caught under way, and records what the
# folder holds at that moment.
duplicate_and_stop() {
    xdotool mousemove --window "$window" 100 $((HEIGHT - 60)) click 1
    xdotool key Down
    xdotool mousemove --window "$window" 30 50 click 1
    tries=0
    while ! copy_exists; do
        tries=$((tries + 1))
        if [ $tries -gt 1000 ]; then
            echo "FAIL: Duplicate never started a copy" >&2
            kill -9 "$pid"
            return 1
        fi
        sleep 0.01
    done
    kill -STOP "$pid"
    ls -A "$designs" > "$results/$1.during"
}

# SIGTERM during the copy: the copy is cancelled, the program ends in order.
start term
duplicate_and_stop term || exit 1
kill -TERM "$pid"
kill -CONT "$pid"
status=0
wait "$pid" || status=$?
echo "$status" > "$results/term.status"
ls -A "$designs" > "$results/term.after"

# SIGKILL during the copy: only the hidden working copy may stay behind...
start kill
duplicate_and_stop kill || exit 1
kill -KILL "$pid"
wait "$pid" 2>/dev/null
ls -A "$designs" > "$results/kill.after"

# ...and the next start removes it.
start restart
ls -A "$designs" > "$results/restart.after"
kill -TERM "$pid"
wait "$pid"
SESSION

results="$TMPDIR/results"
mkdir -p "$results"
if ! timeout 200 sh "$source/tests/common/with-xvfb.sh" -screen 0 1280x800x24 -- sh "$TMPDIR/session.sh" \
    "$program" "$designs" "$results"; then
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
partial='^\.Huge copy\.svxDesign\.kestrelbox-partial-[0-9]*-[a-z0-9]*$'
for run in term kill; do
    check "no “Huge copy.svxDesign” while the copy was under way ($run): $(tr '\n' ' ' < "$results/$run.during")" \
        "! grep -qx 'Huge copy.svxDesign' '$results/$run.during'"
    check "the copy was under way under a hidden name when stopped ($run)" \
        "grep -q '$partial' '$results/$run.during'"
    check "no “Huge copy.svxDesign” after SIG$(echo $run | tr a-z A-Z): $(tr '\n' ' ' < "$results/$run.after")" \
        "! grep -qx 'Huge copy.svxDesign' '$results/$run.after'"
done
check "exit code after SIGTERM is $(cat "$results/term.status")" "[ \"\$(cat '$results/term.status')\" = 0 ]"
check "SIGTERM removed the hidden copy" "! grep -q '$partial' '$results/term.after'"
check "SIGKILL left the hidden copy" "grep -q '$partial' '$results/kill.after'"
check "the next start removed it: $(tr '\n' ' ' < "$results/restart.after")" \
    "! grep -q '$partial' '$results/restart.after'"
check "the next start kept everything else" \
    "grep -qx 'Huge.svxDesign' '$results/restart.after' && grep -qx '.notes.txt' '$results/restart.after' \
     && grep -qx '.Other.svxDesign.kestrelbox-partial-1-abc123' '$results/restart.after'"
check "the design is untouched" "[ \$(ls '$design/images' | wc -l) = 12800 ]"
[ $fail = 0 ] || { cat "$results"/*.stderr >&2 2>/dev/null; exit 1; }
echo "ok: SIGTERM cancelled the copy, SIGKILL left only the hidden copy, the next start removed it"
