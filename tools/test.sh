#!/bin/sh
# Installs what is missing, builds Tellorin and its tests into build/ (or $TELLORIN_BUILD_DIR)
# and runs the whole suite. Every test that needs a display starts its own Xvfb, so no display
# is used or needed; the last lines are CTest's summary and the exit status is CTest's. The
# Windows suite (tools/test-windows.sh) is left out here.
set -eu

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${TELLORIN_BUILD_DIR:-$source_dir/build}

"$source_dir/tools/setup.sh"
cmake -S "$source_dir" -B "$build_dir" -DBUILD_TESTING=ON >/dev/null
cmake --build "$build_dir" -j"$(nproc)"

# A test must never reach the desktop of whoever runs the suite.
unset DISPLAY WAYLAND_DISPLAY
cd "$build_dir"
exec ctest --output-on-failure -j"$(nproc)" --label-exclude windows
