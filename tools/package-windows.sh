#!/bin/sh
# Makes the Windows packages beside Tellorin.scr in build-windows/ (or
# $TELLORIN_WINDOWS_BUILD_DIR): Tellorin-<version>-windows.zip and Tellorin-<version>-setup.exe.
# Builds first whatever is missing (tools/build-windows.sh).
set -eu

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${TELLORIN_WINDOWS_BUILD_DIR:-$source_dir/build-windows}

TELLORIN_WINDOWS_BUILD_DIR=$build_dir "$source_dir/tools/build-windows.sh"
cmake --build "$build_dir" --target windows-packages
echo "package-windows: the zip and the setup program are in $build_dir"
