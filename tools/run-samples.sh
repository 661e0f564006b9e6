#!/bin/sh
# Opens Kestrelbox on the bundled sample designs in a throwaway home, so the
# real user's preferences and designs are never touched.
set -eu
program=$(realpath "$1")
samples=$(realpath "$2")
root=$(mktemp -d "${TMPDIR:-/tmp}/kestrelbox-demo.XXXXXX")
export HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data"
mkdir -p "$HOME/Applications" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
cp -R "$samples/Sandvox.app" "$HOME/Applications/"
cp -R "$samples/user-designs" "$XDG_DATA_HOME/Sandvox"
cp -R "$samples/uninstalled-designs" "$HOME/Uninstalled Designs"
echo "Sample home: $root (installed designs in ~/Applications/Sandvox.app, uninstalled ones in ~/Uninstalled Designs)"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && command -v Xvfb >/dev/null 2>&1 \
    && [ "${KESTRELBOX_DEMO_HEADLESS:-}" = 1 ]; then
    exec sh "$(dirname "$0")/../tests/common/with-xvfb.sh" -- "$program"
fi
exec "$program"
