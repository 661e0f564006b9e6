#!/bin/sh
# The real program answers --help and --version on the terminal with no
# display of any kind (over ssh, in a package's install check) and opens no
# window; a wrong option is refused with the usage and status 2.
set -u
build=$1
source=$2
program="$build/bin/kestrelbox"
version=$(sed -n 's/^project(Kestrelbox VERSION \([0-9][0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
if [ -z "$version" ]; then
    echo "FAIL: no project version in $source/CMakeLists.txt"
    exit 1
fi
out="$TMPDIR/stdout"
err="$TMPDIR/stderr"
fail=0

# check DESCRIPTION STATUS STDOUT-PATTERN STDERR-PATTERN -- ARGUMENTS...
# The patterns are grep -F texts that must appear; "EMPTY" means nothing
# may be written there. Without a display a program that tried to open a
# window would fail or wait; the timeout ends a program that waits.
check() {
    description=$1
    expected=$2
    stdout_wants=$3
    stderr_wants=$4
    shift 5
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 20 "$program" "$@" >"$out" 2>"$err"
    status=$?
    problem=""
    if [ "$status" -eq 124 ]; then
        problem="still running after 20 seconds"
    elif [ "$status" -ne "$expected" ]; then
        problem="status $status, expected $expected"
    fi
    for stream in stdout stderr; do
        if [ "$stream" = stdout ]; then wants=$stdout_wants file=$out; else wants=$stderr_wants file=$err; fi
        if [ "$wants" = EMPTY ]; then
            [ -s "$file" ] && problem="$problem; unexpected $stream"
        elif ! grep -qF -- "$wants" "$file"; then
            problem="$problem; $stream lacks \"$wants\""
        fi
    done
    if [ -n "$problem" ]; then
        echo "FAIL ($description): $problem"
        echo "--- stdout:"; cat "$out"; echo "--- stderr:"; cat "$err"
        fail=1
    else
        echo "ok ($description)"
    fi
}

usage="Usage: kestrelbox [options] [PATH...]"
check "--version" 0 "Kestrelbox $version" EMPTY -- --version
check "-v" 0 "Kestrelbox $version" EMPTY -- -v
check "--version after Qt's options and a path" 0 "Kestrelbox $version" EMPTY -- \
    -platform xcb -style fusion Some.svxDesign --version
check "--help" 0 "$usage" EMPTY -- --help
check "-h" 0 "$usage" EMPTY -- -h
check "help names the options" 0 "-v, --version" EMPTY -- --help
check "help says which of several paths is shown" 0 "the last" EMPTY -- --help
check "unknown option" 2 EMPTY "Unknown option 'frobnicate'" -- --frobnicate
check "unknown option gives the usage" 2 EMPTY "$usage" -- --frobnicate
check "unknown option among paths" 2 EMPTY "Unknown option 'x'" -- Some.svxDesign -x
check "Qt option without its value" 2 EMPTY "Missing value after '-platform'" -- -platform

# The version line is the whole output.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 20 "$program" --version >"$out" 2>"$err"
if [ "$(cat "$out")" != "Kestrelbox $version" ]; then
    echo "FAIL (version line): \"$(cat "$out")\" instead of \"Kestrelbox $version\""
    fail=1
else
    echo "ok (version line)"
fi
exit $fail
