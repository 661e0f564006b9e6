#!/bin/sh
# Installs the Debian 12 packages that building, running and testing need.
# With "packaging": also those that make and check the Debian package
# (dpkg-shlibdeps, lintian, and mmdebstrap for the install test).
# Usage: tools/install-deps.sh [packaging]
set -eu
packages="cmake g++ make ccache pkg-config qt6-base-dev qt6-base-dev-tools qt6-image-formats-plugins
libglib2.0-dev libglib2.0-bin dbus dbus-daemon xvfb xauth clang-format libjpeg-turbo-progs
libhunspell-dev shared-mime-info hicolor-icon-theme adwaita-icon-theme xdotool
at-spi2-core python3-gi gir1.2-atspi-2.0 python3-pyatspi librsvg2-bin qt6-l10n-tools
qt6-webengine-dev qt6-webengine-dev-tools libgit2-dev libarchive-dev libarchive-tools"
case ${1:-} in
'') ;;
packaging) packages="$packages dpkg-dev lintian mmdebstrap" ;;
*)
    echo "usage: tools/install-deps.sh [packaging]" >&2
    exit 2
    ;;
esac
missing=""
for package in $packages; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $package"
    fi
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
        sudo apt-get update -qq
        sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
        exit 0
    fi
    echo "Please install these Debian packages as root:$missing" >&2
    exit 1
fi
apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
