#!/bin/sh
# Builds the Debian package tellorin_<version>_amd64.deb from a Release build in build-deb/ (or
# $TELLORIN_PACKAGE_BUILD_DIR), with Debian's own hardening flags, and prints its path last.
# Its dependencies are the libraries the program links, as dpkg-shlibdeps finds them. Arguments
# go to CMake, such as -DTELLORIN_DEBIAN_MAINTAINER="Name <address>" (kept by the build folder).
set -eu

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${TELLORIN_PACKAGE_BUILD_DIR:-$source_dir/build-deb}
case $build_dir in
    /*) ;;
    *) build_dir=$PWD/$build_dir ;;
esac

"$source_dir/tools/setup.sh"
# From the source folder, which the flags map to "." in the program's debugging paths: the same
# flags wherever the script is started from, so a second run rebuilds nothing.
cd "$source_dir"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" "$@" >/dev/null
cmake --build "$build_dir" -j"$(nproc)"
(cd "$build_dir" && cpack >&2)
ls "$build_dir"/tellorin_*_amd64.deb
