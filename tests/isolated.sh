#!/bin/sh
# Runs one test in a throwaway home so that no test reads or writes the real
# user's preferences, designs or trash.
set -u
root=$(mktemp -d "${TMPDIR:-/tmp}/kestrelbox-test.XXXXXX") || exit 1
mkdir -p "$root/home" "$root/config" "$root/data" "$root/cache" "$root/runtime" "$root/tmp"
chmod 700 "$root/runtime"
export HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data" \
  XDG_CACHE_HOME="$root/cache" XDG_RUNTIME_DIR="$root/runtime" TMPDIR="$root/tmp"
unset DBUS_SESSION_BUS_ADDRESS
"$@"
status=$?
rm -rf "$root"
exit $status
