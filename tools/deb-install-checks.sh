#!/bin/sh
# The checks of tools/test-deb-install.sh, run as root inside the fresh
# Debian root it made, with the package, with-xvfb.sh and the sample
# Sandvox.app beside this script.
#
# apt installs the package with its dependencies (not its recommendations, so
# that what it depends on must be enough), then: it is installed under /usr,
# owned by root; the program's libraries resolve and it prints its version and
# its help; the helper scripts find the tools they run; the program shows its
# window under Xvfb; removing and then purging the package take away its files
# and nothing else, and leave nothing of it.
#
# Usage: deb-install-checks.sh PACKAGE.deb
set -u
export DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8 PATH=/usr/sbin:/usr/bin:/sbin:/bin
self=$0
here=$(dirname "$0")

# With --window, run under with-xvfb.sh: starts the program and waits up to a
# minute for its main window.
if [ "${1:-}" = --window ]; then
    kestrelbox >"$here/window.log" 2>&1 &
    pid=$!
    status=0
    # xdotool's waiting search (--sync) ends with an X error when a window
    # goes while it walks the windows: the search is made again instead.
    shown=
    for _ in $(seq 600); do
        if [ -n "$(xdotool search --onlyvisible --name '^Kestrelbox$' 2>/dev/null)" ]; then
            shown=yes
            break
        fi
        sleep 0.1
    done
    if [ -n "$shown" ]; then
        echo "the main window is shown"
    else
        echo "no main window within a minute; the program said:"
        cat "$here/window.log"
        if kill -0 "$pid" 2>/dev/null; then
            echo "The program still runs. Windows on the display:"
            for window in $(xdotool search --name '' 2>/dev/null); do
                echo "  $window \"$(xdotool getwindowname "$window" 2>/dev/null)\""
            done
        else
            wait "$pid"
            echo "The program ended with status $?."
        fi
        status=1
    fi
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    exit $status
fi

package=$1
passed=0
failed=0
ok() {
    echo "ok: $1"
    passed=$((passed + 1))
}
fail() {
    echo "FAIL: $1"
    failed=$((failed + 1))
}
finish() {
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ] && exit 0
    exit 1
}
# run_apt STEP ARGUMENTS...: runs apt-get, showing its output only if it fails.
run_apt() {
    step=$1
    shift
    if apt-get -o Acquire::Retries=3 -o Dpkg::Use-Pty=0 "$@" >"$here/apt.log" 2>&1; then
        ok "$step"
        return 0
    fi
    fail "$step: apt-get $*"
    cat "$here/apt.log"
    return 1
}
# Every path of the root but the folders that change as any system runs
# (temporary files, caches, logs, apt's and dpkg's own records).
snapshot() {
    find / -xdev \( -path /tmp -o -path /var/tmp -o -path /root -o -path /run -o -path /var/cache \
        -o -path /var/log -o -path /var/lib/apt -o -path /var/lib/dpkg \) -prune -o -print \
        | LC_ALL=C sort >"$1"
}

mkdir -p /dev/shm && mount -t tmpfs -o mode=1777 tmpfs /dev/shm

run_apt "package lists" update || finish
snapshot "$here/before"
run_apt "the package and its dependencies are installed" install -y --no-install-recommends "$package" || finish
echo "   ($(grep -c '^Setting up' "$here/apt.log") packages set up)"
status=$(dpkg-query -W -f='${Status}' kestrelbox 2>&1)
[ "$status" = "install ok installed" ] && ok "dpkg has kestrelbox installed" || fail "dpkg says: $status"

# What the package installed, and how.
dpkg -L kestrelbox | grep -v '^/\.$' | LC_ALL=C sort >"$here/files"
outside=$(grep -v -e '^/usr$' -e '^/usr/' "$here/files")
[ -z "$outside" ] && ok "every file is under /usr ($(wc -l <"$here/files") paths)" \
    || fail "installed outside /usr: $outside"
owners=$(xargs -d '\n' stat -c '%U:%G %n' <"$here/files" | grep -v '^root:root ')
[ -z "$owners" ] && ok "every file is owned by root" || fail "not owned by root: $owners"
for path in /usr/bin/kestrelbox /usr/libexec/kestrelbox/DuplicateItem /usr/libexec/kestrelbox/openFileWith \
    /usr/libexec/kestrelbox/revealInFinder2 /usr/libexec/kestrelbox/trashItem; do
    [ -f "$path" ] && [ -x "$path" ] || fail "$path is not an executable file"
done

# The program.
missing=$(ldd /usr/bin/kestrelbox 2>&1 | grep 'not found')
[ -z "$missing" ] && ok "every library of the program resolves" || fail "libraries not found: $missing"
# --version and --help answer on the terminal, with no display.
version=$(dpkg-query -W -f='${Version}' kestrelbox)
output=$(env -u DISPLAY -u WAYLAND_DISPLAY timeout 30 kestrelbox --version 2>&1)
status=$?
[ "$status" -eq 0 ] && [ "$output" = "Kestrelbox $version" ] && ok "kestrelbox --version prints $output" \
    || fail "kestrelbox --version ended with status $status and printed: $output"
output=$(env -u DISPLAY -u WAYLAND_DISPLAY timeout 30 kestrelbox --help 2>&1)
status=$?
[ "$status" -eq 0 ] && printf '%s\n' "$output" | grep -q '^Usage: kestrelbox ' && ok "kestrelbox --help prints the usage" \
    || fail "kestrelbox --help ended with status $status and printed: $output"

# The helper scripts, run for real with the tools the dependencies brought.
home="$here/home"
mkdir -p "$home/Applications" "$home/runtime"
chmod 700 "$home/runtime"
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_RUNTIME_DIR="$home/runtime"
# No session bus: a connection fails at once instead of starting one through X.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$home/runtime/no-session-bus"
printf 'body { color: teal; }\n' >"$home/main.css"
copy=$(/usr/libexec/kestrelbox/DuplicateItem "$home/main.css" 2>&1)
[ "$copy" = "$home/main copy.css" ] && cmp -s "$home/main.css" "$copy" && ok "DuplicateItem copies a file" \
    || fail "DuplicateItem printed: $copy"
output=$(/usr/libexec/kestrelbox/trashItem "$home/main copy.css" 2>&1)
[ ! -e "$home/main copy.css" ] && [ -f "$XDG_DATA_HOME/Trash/files/main copy.css" ] \
    && ok "trashItem moves a file to the trash (gio)" || fail "trashItem: $output"
absent=""
for tool in gio gdbus awk od tr mktemp cp mv; do
    command -v "$tool" >/dev/null 2>&1 || absent="$absent $tool"
done
[ -z "$absent" ] && ok "the tools of revealInFinder2 and openFileWith are there" || fail "missing tools:$absent"

# Each recommendation names a package the archive has (one alternative at least).
recommends=$(dpkg-query -W -f='${Recommends}' kestrelbox)
unknown=""
for group in $(printf '%s' "$recommends" | tr -d ' ' | tr ',' ' '); do
    found=no
    for name in $(printf '%s' "$group" | tr '|' ' '); do
        apt-cache show --no-all-versions "${name%%(*}" >/dev/null 2>&1 && found=yes
    done
    [ "$found" = yes ] || unknown="$unknown $group"
done
[ -z "$unknown" ] && ok "the archive has every recommended package ($recommends)" \
    || fail "recommended but not in the archive:$unknown"

# The main window, with Sandvox where it is looked for so that start-up asks nothing.
cp -R "$here/Sandvox.app" "$home/Applications/"
if output=$(timeout 120 sh "$here/with-xvfb.sh" -screen 0 1280x800x24 -- sh "$self" --window 2>&1); then
    ok "$output under Xvfb"
else
    fail "the program under Xvfb: $output"
fi

# Removal and purge: the package's files go, nothing else does, nothing comes.
snapshot "$here/installed"
run_apt "the package is removed" remove -y kestrelbox
left=""
while IFS= read -r path; do
    [ -d "$path" ] && [ ! -L "$path" ] && continue
    [ -e "$path" ] || [ -L "$path" ] && left="$left $path"
done <"$here/files"
[ -z "$left" ] && ok "removing leaves none of the package's files" || fail "left after removal:$left"
# A package with configuration files is kept as "config-files" until it is
# purged; one without any is gone from dpkg's records once removed, and apt
# then no longer knows the name to purge.
status=$(dpkg-query -W -f='${Status}' kestrelbox 2>/dev/null)
case $status in
*config-files) run_apt "the package is purged" purge -y kestrelbox ;;
'' | *not-installed) ok "removal kept no configuration: nothing is left to purge" ;;
*) fail "after removal, dpkg says: $status" ;;
esac
snapshot "$here/purged"
status=$(dpkg-query -W -f='${Status}' kestrelbox 2>/dev/null)
case $status in
'' | *not-installed) ok "dpkg no longer knows kestrelbox" ;;
*) fail "after purging, dpkg says: $status" ;;
esac
ls /var/lib/dpkg/info/kestrelbox.* >/dev/null 2>&1 && fail "dpkg still has records of kestrelbox"
came=$(LC_ALL=C comm -13 "$here/installed" "$here/purged" | head -n 50)
[ -z "$came" ] && ok "removal made no new files" || fail "new after removal: $came"
gone_elsewhere=$(LC_ALL=C comm -23 "$here/installed" "$here/purged" | LC_ALL=C comm -23 - "$here/files" | head -n 50)
[ -z "$gone_elsewhere" ] && ok "removal took only the package's own files" || fail "removal took: $gone_elsewhere"
lost=$(LC_ALL=C comm -23 "$here/before" "$here/purged" | head -n 50)
[ -z "$lost" ] && ok "every path there before the install is still there" || fail "gone since before the install: $lost"
kept=""
while IFS= read -r path; do
    [ -e "$path" ] || [ -L "$path" ] || continue
    # A folder it shares with installed packages stays; nothing else may.
    [ -d "$path" ] && [ ! -L "$path" ] && dpkg -S "$path" >/dev/null 2>&1 && continue
    kept="$kept $path"
done <"$here/files"
[ -z "$kept" ] && ok "purging leaves nothing of the package" || fail "left after purging:$kept"
finish
