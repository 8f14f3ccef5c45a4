#!/bin/sh
# Installs, with apt-get, whatever Debian 12 packages building, running and testing Tellorin need
# and the machine lacks; with the argument "windows", also what building Tellorin.scr and
# testing it under Wine need. When nothing is missing it touches no network and returns at once.
set -eu

PACKAGES="
build-essential
cmake
qtbase5-dev
qtbase5-dev-tools
libqt5x11extras5-dev
libglu1-mesa-dev
libjemalloc-dev
libgl1-mesa-dri
libxss-dev
libx11-dev
libxtst-dev
libxdamage-dev
libxext-dev
libxfixes-dev
xvfb
xauth
xserver-xephyr
xserver-xorg-core
xserver-xorg-video-dummy
xdotool
x11-utils
x11-xserver-utils
mesa-utils
g++-mingw-w64-x86-64
xscreensaver
xscreensaver-gl
xscreensaver-gl-extra
fonts-dejavu-core
e2fsprogs
util-linux
man-db
dpkg-dev
file
lintian
desktop-file-utils
mate-screensaver
dbus-daemon
dconf-service
dconf-gsettings-backend
libglib2.0-bin
strace
sway
grim
wtype
qtwayland5
swayidle
swaylock
liblayershellqtinterface-dev
layer-shell-qt
"
# Debian's qtbase source unpacked and configured, Wine, the tools that read a Windows
# program's imports and resources, and NSIS and unzip for the installer and the zip.
WINDOWS_PACKAGES="
dpkg-dev
perl
python3
make
g++-mingw-w64-x86-64
binutils-mingw-w64-x86-64
wine
wine64
icoutils
nsis
unzip
"
if [ "${1:-}" = windows ]; then
    PACKAGES="$PACKAGES $WINDOWS_PACKAGES"
fi

# One dpkg query for all: "ii" marks a package that is wanted and installed.
# shellcheck disable=SC2086 # one word per package
installed=$(dpkg-query -W -f='${Package} ${db:Status-Abbrev}\n' $PACKAGES 2>/dev/null \
    | awk '$2 == "ii" { print $1 }')
missing=""
for package in $PACKAGES; do
    if ! printf '%s\n' "$installed" | grep -qx "$package"; then
        missing="$missing $package"
    fi
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "setup: run as root to install:$missing" >&2
    exit 1
fi
echo "setup: installing$missing"
export DEBIAN_FRONTEND=noninteractive
apt-get update
# shellcheck disable=SC2086 # one word per package
apt-get install -y --no-install-recommends $missing
