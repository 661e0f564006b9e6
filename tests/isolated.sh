#!/bin/sh
# Runs one test in a throwaway home so that no test reads or writes the real
# user's preferences, designs or trash, and no test sees the applications the
# machine happens to have installed.
set -u
root=$(mktemp -d "${TMPDIR:-/tmp}/kestrelbox-test.XXXXXX") || exit 1
mkdir -p "$root/home" "$root/config" "$root/data" "$root/state" "$root/cache" "$root/runtime" "$root/tmp" \
  "$root/system-config" "$root/system-data/applications"
chmod 700 "$root/runtime"

# GIO finds desktop entries in the "applications" folders of XDG_DATA_HOME and
# XDG_DATA_DIRS, and default applications in mimeapps.list files there and in
# XDG_CONFIG_HOME and XDG_CONFIG_DIRS. All of those are the test's own and
# start empty, whatever the caller's environment holds; a test that needs an
# application installs a stand-in (tests/common/StandInApps.h,
# tests/common/standin-apps.sh). Of the system's data folders only what the
# program is built on stays visible: the MIME database, icon themes and
# GSettings schemas (shared-mime-info, the icon themes, gsettings schemas).
data_dirs="$root/system-data"
count=0
for folder in /usr/local/share /usr/share; do
  count=$((count + 1))
  mkdir -p "$root/platform-$count"
  for data in mime icons glib-2.0; do
    [ -d "$folder/$data" ] && ln -s "$folder/$data" "$root/platform-$count/$data"
  done
  data_dirs="$data_dirs:$root/platform-$count"
done

export HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data" XDG_STATE_HOME="$root/state" \
  XDG_CACHE_HOME="$root/cache" XDG_RUNTIME_DIR="$root/runtime" TMPDIR="$root/tmp" \
  XDG_DATA_DIRS="$data_dirs" XDG_CONFIG_DIRS="$root/system-config" \
  GIO_USE_VFS=local GIO_USE_VOLUME_MONITOR=unix
# A desktop name selects "<desktop>-mimeapps.list" files. The real desktop's
# session bus would reach its services; with no address at all, D-Bus would
# start a bus of its own through X (dbus-launch) for any program that asks,
# which can hang the asking program and outlives the test. The address given
# leads nowhere, so a connection fails at once; a test that needs a bus starts
# its own (dbus-run-session), which sets its own address.
unset XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP DESKTOP_SESSION
export DBUS_SESSION_BUS_ADDRESS="unix:path=$root/runtime/no-session-bus"
# The once-a-run version check of every window a test opens goes to a closed
# port on this machine, never out to the network; tests of the check itself
# serve their own address.
export KESTRELBOX_SITE_URL="${KESTRELBOX_SITE_URL:-http://127.0.0.1:9}"
"$@"
status=$?
rm -rf "$root"
exit $status
