#!/bin/sh
# Takes docs/page-view.png under a private X server, in a throwaway home
# holding a sample design: its style sheet coloured in the text view, its page
# rendered in the Page view beside it.
#   sh tools/readme-pageview.sh BUILD_DIR
set -eu
build=$1
source=$(cd "$(dirname "$0")/.." && pwd)
# The page engine (Chromium) will not start with its sandbox on as root; only
# then, for this picture's throwaway run, it is turned off. Without a GPU it
# draws in software.
if [ "$(id -u)" = 0 ]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi
export QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu
exec sh "$source/tests/common/with-xvfb.sh" -screen 0 1600x900x24 -- env QT_QPA_PLATFORM=xcb \
    sh "$source/tests/isolated.sh" "$build/bin/kestrelbox-readme-pageview" "$source" \
    "$source/docs/page-view.png"
