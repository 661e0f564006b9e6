#!/bin/sh
# Runs a command against a private X server (Xvfb) of its own, then ends the
# server and removes its files however the command ends; exits with the
# command's status. Usage: with-xvfb.sh [Xvfb arguments] -- command [argument...]
#
# The server picks a free display number itself and writes it to a pipe once it
# accepts connections (-displayfd), so servers started at the same moment never
# take the same number and nothing has to poll for readiness. Only clients
# holding the random cookie in its own XAUTHORITY file may connect, and the
# server does not listen on TCP.
#
# The server never resets: by default it resets whenever its last client
# leaves, and a client that connects at that moment (the next program a test
# starts) is dropped and cannot open a window.
#
# When the command fails, what the server said is printed after it.
#
# A signal to this script alone is acted on when the command ends; timeout(1)
# and a terminal's Control-C signal the whole process group, so the command
# and the server end at once.
set -u
usage="usage: with-xvfb.sh [Xvfb arguments] -- command [argument...]"

# Xvfb's arguments, each quoted for the eval that starts the server.
server_args=""
while [ $# -gt 0 ] && [ "$1" != -- ]; do
    server_args="$server_args '$(printf '%s' "$1" | sed "s/'/'\\\\''/g")'"
    shift
done
if [ $# -lt 2 ]; then
    echo "$usage" >&2
    exit 2
fi
shift
for tool in Xvfb xauth; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "with-xvfb.sh: $tool is missing (Debian packages xvfb, xauth)" >&2
        exit 1
    fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/with-xvfb.XXXXXX") || exit 1
server=""
finish() {
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null
        wait "$server" 2>/dev/null
    fi
    rm -rf "$work"
}
trap finish EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# The server takes every entry of its authority file whatever display it
# names; clients look theirs up by display number, written once it is known.
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
: >"$work/server-auth" && : >"$work/auth" || exit 1
xauth -q -f "$work/server-auth" add :0 . "$cookie" || exit 1
mkfifo "$work/displayfd" || exit 1
eval "Xvfb -displayfd 3 -auth \"\$work/server-auth\" -nolisten tcp -noreset $server_args" \
    '3>"$work/displayfd" </dev/null >"$work/server.log" 2>&1 &'
server=$!
# Blocks until the server is ready; end of file if it failed to start.
number=""
read -r number <"$work/displayfd" || true
case $number in
'' | *[!0-9]*)
    echo "with-xvfb.sh: Xvfb did not start:" >&2
    cat "$work/server.log" >&2
    exit 1
    ;;
esac
DISPLAY=":$number"
XAUTHORITY="$work/auth"
xauth -q -f "$XAUTHORITY" add "$DISPLAY" . "$cookie" || exit 1
export DISPLAY XAUTHORITY

status=0
"$@" || status=$?
if [ $status != 0 ]; then
    state="still running"
    kill -0 "$server" 2>/dev/null || state="no longer running"
    echo "with-xvfb.sh: the command ended with status $status; the X server ($DISPLAY) is $state" >&2
    [ -s "$work/server.log" ] && cat "$work/server.log" >&2
fi
exit $status
