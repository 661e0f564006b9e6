#!/bin/sh
# Prints the id of the program's main window once it is shown, waiting up to
# $1 seconds (60 when not given); fails when none is shown by then.
# xdotool's own waiting search (--sync) ends with an X error when a window
# goes while it walks the windows (a splash or a tooltip closing), so the
# search is made again until it answers.
limit=${1:-60}
tries=0
while [ "$tries" -lt $((limit * 10)) ]; do
    window=$(xdotool search --onlyvisible --name '^Kestrelbox$' 2>/dev/null | head -n 1) || true
    if [ -n "$window" ]; then
        echo "$window"
        exit 0
    fi
    sleep 0.1
    tries=$((tries + 1))
done
exit 1
