#!/bin/sh
# Builds Tellorin.scr for 64-bit Windows into build-windows/ (or $TELLORIN_WINDOWS_BUILD_DIR),
# with the small Windows programs its tests run beside it under Wine: installs what is missing,
# builds the static Windows Qt once into its cache (tools/build-qt-windows.sh, about 50 minutes
# the first time), then the program, one file that imports only Windows' own DLLs.
set -eu

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${TELLORIN_WINDOWS_BUILD_DIR:-$source_dir/build-windows}

"$source_dir/tools/setup.sh" windows
qt_prefix=$("$source_dir/tools/build-qt-windows.sh")
cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$source_dir/tools/mingw-w64-x86_64.cmake" \
    -DCMAKE_PREFIX_PATH="$qt_prefix" >/dev/null
cmake --build "$build_dir" -j"$(nproc)"
echo "build-windows: $build_dir/Tellorin.scr"
