#!/bin/sh
# Installs what is missing, builds the program alone into build/ (or $TELLORIN_BUILD_DIR), so a
# test that does not compile never stops it, and runs it on the current X display with the
# given arguments: none opens the settings dialog, /s runs the saver on every screen,
# /p <window id> draws the preview inside that window.
set -eu

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${TELLORIN_BUILD_DIR:-$source_dir/build}

"$source_dir/tools/setup.sh"
cmake -S "$source_dir" -B "$build_dir" -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build_dir" --target Tellorin -j"$(nproc)"

if [ -z "${DISPLAY:-}" ]; then
    echo "run: no X display; set DISPLAY (for example DISPLAY=:0) and run again" >&2
    exit 1
fi
exec "$build_dir/Tellorin" "$@"
