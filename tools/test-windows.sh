#!/bin/sh
# The Windows suite: builds Tellorin.scr, its test programs and the packages that carry it
# (tools/package-windows.sh; the first time that includes the Windows Qt, about 50 minutes),
# then the tests, which run on this
# machine, each with its own Xvfb and its own copy of a Wine prefix made at the start of the run,
# and drive the Windows program under Wine. The last lines are CTest's summary and the exit
# status is CTest's.
set -eu

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${TELLORIN_BUILD_DIR:-$source_dir/build}
windows_build_dir=${TELLORIN_WINDOWS_BUILD_DIR:-$source_dir/build-windows}

TELLORIN_WINDOWS_BUILD_DIR=$windows_build_dir "$source_dir/tools/package-windows.sh"
cmake -S "$source_dir" -B "$build_dir" -DBUILD_TESTING=ON \
    -DTELLORIN_WINDOWS_BUILD_DIR="$windows_build_dir" >/dev/null
cmake --build "$build_dir" -j"$(nproc)"

# A test must never reach the desktop of whoever runs the suite.
unset DISPLAY WAYLAND_DISPLAY
cd "$build_dir"
exec ctest --output-on-failure -j"$(nproc)" --label-regex windows
