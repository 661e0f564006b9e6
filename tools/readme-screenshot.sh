#!/bin/sh
# Takes docs/main-window.png under a private X server, in a throwaway home
# holding the sample designs, with a style sheet shown in the text view.
#   sh tools/readme-screenshot.sh BUILD_DIR
set -eu
build=$1
source=$(cd "$(dirname "$0")/.." && pwd)
exec sh "$source/tests/common/with-xvfb.sh" -screen 0 1280x800x24 -- env QT_QPA_PLATFORM=xcb \
    sh "$source/tests/isolated.sh" "$build/bin/kestrelbox-readme-screenshot" "$source" \
    "$source/docs/main-window.png"
