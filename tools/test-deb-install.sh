#!/bin/sh
# Installs the Debian package on a fresh Debian 12 system and checks it there
# (tools/deb-install-checks.sh, run in that system): apt installs it with its
# dependencies, the program's libraries resolve, it answers --version and
# --help, its helper scripts find the tools they run, it shows its window under
# Xvfb, and removing and purging it leave none of its files behind.
#
# The fresh system is a minimal root (mmdebstrap, variant minbase) with only
# what the test itself needs added (Xvfb, xauth, xdotool), made from Debian's
# mirror on the first run and kept as a tarball in the cache folder
# ($KESTRELBOX_DEB_TEST_CACHE, or ~/.cache/kestrelbox-deb-test, or
# /var/cache/kestrelbox-deb-test without a home) for a week.
# Every run unpacks a new copy onto a memory file system in a mount and PID
# namespace of its own: that file system, its /proc and every process started
# there (Xvfb, the program) end with the namespace, whatever happens.
#
# Needs root, mmdebstrap (tools/install-deps.sh packaging) and Debian's mirror.
# Usage: tools/test-deb-install.sh kestrelbox_<version>_<arch>.deb
set -eu

# With --inside, run by unshare in the new mount and PID namespace: unpacks
# the root onto a memory file system mounted there alone, puts the package and
# the checks in it, and runs them in a chroot. The mounts are seen by nothing
# outside the namespace and vanish with it, so no files are left to remove.
if [ "${1:-}" = --inside ]; then
    root=$2 base=$3 package=$4 source=$5
    mount -t tmpfs -o mode=755 kestrelbox-deb-test "$root"
    tar -xf "$base" -C "$root" --numeric-owner
    mount -t proc proc "$root/proc"
    cp -L /etc/resolv.conf "$root/etc/resolv.conf"
    test="$root/tmp/kestrelbox-test"
    mkdir -m 755 "$test"
    cp "$package" "$source/tools/deb-install-checks.sh" "$source/tests/common/with-xvfb.sh" "$test/"
    cp -R "$source/samples/Sandvox.app" "$test/"
    chmod -R a+rX "$test"
    exec chroot "$root" /bin/sh /tmp/kestrelbox-test/deb-install-checks.sh \
        "/tmp/kestrelbox-test/$(basename "$package")"
fi

if [ $# -ne 1 ] || [ ! -f "$1" ]; then
    echo "usage: tools/test-deb-install.sh kestrelbox_<version>_<arch>.deb" >&2
    exit 2
fi
if [ "$(id -u)" -ne 0 ]; then
    echo "test-deb-install: needs root (it unpacks a system and runs chroot)" >&2
    exit 1
fi
for tool in mmdebstrap unshare chroot; do
    command -v "$tool" >/dev/null 2>&1 || {
        echo "test-deb-install: $tool is missing (tools/install-deps.sh packaging)" >&2
        exit 1
    }
done
package=$(realpath "$1")
source=$(cd "$(dirname "$0")/.." && pwd)

suite=bookworm
tools=xvfb,xauth,xdotool
if [ -n "${KESTRELBOX_DEB_TEST_CACHE:-}" ]; then
    cache=$KESTRELBOX_DEB_TEST_CACHE
elif [ -n "${XDG_CACHE_HOME:-}" ] || [ -n "${HOME:-}" ]; then
    cache=${XDG_CACHE_HOME:-$HOME/.cache}/kestrelbox-deb-test
else
    cache=/var/cache/kestrelbox-deb-test
fi
base="$cache/$suite-minbase-$(printf '%s' "$tools" | tr ',' '-').tar"

work=""
partial=""
runner=""
cleanup() {
    status=$?
    if [ -n "$runner" ]; then
        kill "$runner" 2>/dev/null || true
        wait "$runner" 2>/dev/null || true
    fi
    [ -z "$partial" ] || rm -f "$partial" "$partial.tar"
    # Only the empty mount point is left: rmdir, never a recursive removal.
    [ -z "$work" ] || rmdir "$work/root" "$work" || echo "test-deb-install: $work is left" >&2
    exit "$status"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

started=$(date +%s)
mkdir -p "$cache"
if [ -z "$(find "$base" -mtime -7 2>/dev/null)" ]; then
    echo "test-deb-install: making a fresh $suite root (minbase, with $tools) in $cache"
    partial=$(mktemp "$cache/.partial.XXXXXX")
    mmdebstrap --quiet --variant=minbase --include="$tools" "$suite" "$partial.tar"
    mv "$partial.tar" "$base"
    rm -f "$partial"
    partial=""
    echo "test-deb-install: root made in $(($(date +%s) - started)) s"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/kestrelbox-deb-test.XXXXXX")
mkdir "$work/root"
status=0
timeout --kill-after=20 900 unshare --mount --pid --fork --kill-child \
    sh "$0" --inside "$work/root" "$base" "$package" "$source" </dev/null &
runner=$!
wait "$runner" || status=$?
runner=""
echo "test-deb-install: done in $(($(date +%s) - started)) s"
exit $status
