#!/bin/sh
# The real program in a real X server, with the version file served by a
# plain HTTP server on loopback: the notice appears for a newer version, its
# "Download Now" button hands the download address to the browser, and its
# "Download Later" button closes it without opening anything.
set -eu
build=$1
source=$2
# The sessions below wait for the main window through it.
export MAIN_WINDOW="$source/tests/common/main-window.sh"
program="$build/bin/kestrelbox"
mkdir -p "$HOME/Applications" "$XDG_DATA_HOME/applications" "$TMPDIR/site/VersionInfo" "$TMPDIR/bin"
cp -R "$source/samples/Sandvox.app" "$HOME/Applications/"
cp -R "$source/samples/user-designs" "$XDG_DATA_HOME/Sandvox"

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

# A stand-in browser: Qt hands web addresses to xdg-open, found on PATH.
opened="$TMPDIR/opened-urls"
cat > "$TMPDIR/bin/xdg-open" <<STANDIN
#!/bin/sh
printf '%s\n' "\$*" >> "$opened"
STANDIN
chmod +x "$TMPDIR/bin/xdg-open"

printf 'Kestrelbox <b>Next</b>\r\n3.1\r\n' > "$TMPDIR/site/VersionInfo/Kestrelbox.txt"
cat > "$TMPDIR/serve.py" <<'SERVE'
import functools, http.server, sys
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[1])
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
with open(sys.argv[2], "w") as port_file:
    port_file.write(str(server.server_address[1]))
server.serve_forever()
SERVE
python3 "$TMPDIR/serve.py" "$TMPDIR/site" "$TMPDIR/port" 2>"$TMPDIR/server.log" &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
tries=0
while [ ! -s "$TMPDIR/port" ]; do
    tries=$((tries + 1))
    [ $tries -lt 100 ] || { echo "FAIL: the test server did not start" >&2; exit 1; }
    sleep 0.1
done
site="http://127.0.0.1:$(cat "$TMPDIR/port")"

cat > "$TMPDIR/session.sh" <<'SESSION'
#!/bin/sh
# $1 program, $2 x y of the button to click inside the notice.
set -eu
program=$1
x=$2
y=$3
"$program" &
pid=$!
main=$(sh "$MAIN_WINDOW")
# The notice is the program's other window, 476 x 161.
notice=
tries=0
while [ -z "$notice" ]; do
    tries=$((tries + 1))
    if [ $tries -gt 300 ]; then
        echo "FAIL: no notice window" >&2
        kill "$pid"
        exit 1
    fi
    for window in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true); do
        if xdotool getwindowgeometry "$window" | grep -q 'Geometry: 476x161'; then
            notice=$window
        fi
    done
    [ -n "$notice" ] || sleep 0.1
done
sleep 0.5
xdotool mousemove --window "$notice" "$x" "$y" click 1
tries=0
while xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -qx "$notice"; do
    tries=$((tries + 1))
    if [ $tries -gt 100 ]; then
        echo "FAIL: the notice stayed open" >&2
        kill "$pid"
        exit 1
    fi
    sleep 0.1
done
xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
xdotool key --clearmodifiers ctrl+q
wait "$pid"
SESSION

run() {
    PATH="$TMPDIR/bin:$PATH" KESTRELBOX_SITE_URL="$site" \
        timeout 120 sh "$source/tests/common/with-xvfb.sh" -screen 0 1280x800x24 -- \
            sh "$TMPDIR/session.sh" "$program" "$1" "$2"
}

fail=0
# "Download Now" (left 304, top 100, 140 x 20).
if ! run 374 110; then
    echo "FAIL: Download Now session" >&2
    fail=1
fi
tries=0
while [ ! -s "$opened" ] && [ $tries -lt 50 ]; do
    tries=$((tries + 1))
    sleep 0.1
done
expected="$site/kestrelbox.zip"
[ "$(cat "$opened" 2>/dev/null)" = "$expected" ] \
    || { echo "FAIL: Download Now opened '$(cat "$opened" 2>/dev/null)', expected '$expected'" >&2; fail=1; }

# "Download Later" (left 152, top 100, 140 x 20).
rm -f "$opened"
if ! run 222 110; then
    echo "FAIL: Download Later session" >&2
    fail=1
fi
sleep 0.5
[ ! -e "$opened" ] || { echo "FAIL: Download Later opened $(cat "$opened")" >&2; fail=1; }
requests=$(grep -c 'GET /VersionInfo/Kestrelbox.txt' "$TMPDIR/server.log" || true)
[ "$requests" = 2 ] || { echo "FAIL: $requests version requests for two runs" >&2; fail=1; }
[ $fail = 0 ] && echo "version notice: shown for a newer version; Download Now opened $expected; Download Later closed it"
exit $fail
