#!/bin/sh
# Shell tests' counterpart of StandInApps.h: installs a stand-in desktop entry
# in the test's own applications folder and makes it the default for the MIME
# types given. Usage: standin-apps.sh id command mime-type...
set -eu
id=$1
command=$2
shift 2
: "${XDG_DATA_HOME:?run under tests/isolated.sh}" "${XDG_CONFIG_HOME:?run under tests/isolated.sh}"
mkdir -p "$XDG_DATA_HOME/applications" "$XDG_CONFIG_HOME"
types=""
for type in "$@"; do
    types="$types$type;"
done
cat > "$XDG_DATA_HOME/applications/$id.desktop" <<ENTRY
[Desktop Entry]
Type=Application
Name=Stand-in $id
Exec=$command
MimeType=$types
ENTRY
list="$XDG_CONFIG_HOME/mimeapps.list"
# The list holds one section, so new defaults can simply be appended.
[ -s "$list" ] || echo "[Default Applications]" > "$list"
for type in "$@"; do
    echo "$type=$id.desktop" >> "$list"
done
