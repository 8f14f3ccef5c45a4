#!/bin/sh
# Makes the Wine prefix that every Windows test of one run of the suite copies: a fresh one,
# booted without a display (Wine needs none for that), without the Mono and Gecko installers
# that Debian's archive does not have.
set -eu

prefix=$1
rm -rf "$prefix"
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
wine wineboot --init
wineserver --wait
test -f "$prefix/system.reg"
