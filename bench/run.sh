#!/bin/sh
# Benchmarks the saver against XScreenSaver's glplanet on private X servers and writes a table of
# medians (with min-max) and the ratios Tellorin/glplanet to bench/results.md.
#
#     bench/run.sh
#
# Builds Release into build-release/ (or $TELLORIN_BUILD_DIR), then, on a private Xvfb at
# 1920x1080 and again at 640x480, runs in turn, round by round (ABBA order, so that a change in
# the machine's load hits both alike), the real `Tellorin /s` from a fresh folder and
# `glplanet -root --mode globe`. Tellorin's cost depends on the featured body, so every Tellorin
# run has a settings file of the benchmark's own that features the bodies in turn, from the Earth,
# at the default interval of 10 s; at both sizes it is measured over one whole cycle of the nine
# after the first interval (the opening swing), each body in a slice of its own, which gives
# the figures per body. glplanet's default mode alternates its textured
# globe with flat maps that cost a third as much a frame, so that its figures would depend on
# which it happened to show; the globe is the scene that compares with ours. Then the settings
# dialog (no argument) for its time to an animated preview, `Tellorin /s` on two screens
# (Xephyr with Xinerama nested in an Xvfb, as the tests do) for its memory, and `Tellorin /s`
# while another window covers the whole screen, with the time from uncovering it to the next
# frame. bench/frame-meter.c says what is measured and how.
#
# BENCH_ROUNDS (3), BENCH_WARMUP (5 s) and BENCH_MEASURE (15 s) change the rounds and times
# (the cycle's times are the interval's, BENCH_INTERVAL, 10 s);
# BENCH_OUTPUT another file for the table. Nothing here is a pass or fail: the figures depend on
# the machine and on whatever else runs on it, which is why the load average goes with each run.
#
#     bench/run.sh soak [minutes]
#
# instead runs one `Tellorin /s` at 800x600 for the minutes given (130 unless given), reads its
# memory from /proc once a minute (the resident set, split into anonymous memory, of which
# glibc's [heap] segment, and mapped files) and writes the figures, with the growth per hour
# after the first ten minutes, to bench/soak.md (or BENCH_OUTPUT).
set -eu

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${TELLORIN_BUILD_DIR:-$source_dir/build-release}
rounds=${BENCH_ROUNDS:-3}
warmup=${BENCH_WARMUP:-5}
measure=${BENCH_MEASURE:-15}
mode=${1:-compare}
soak_minutes=${2:-130}
if [ "$mode" = soak ]; then
    output=${BENCH_OUTPUT:-$source_dir/bench/soak.md}
else
    output=${BENCH_OUTPUT:-$source_dir/bench/results.md}
fi
glplanet=/usr/libexec/xscreensaver/glplanet

"$source_dir/tools/setup.sh"
# A desktop session has a session bus, and a Qt program connects to it as it starts (for
# accessibility); where there is none, Qt first starts one (dbus-launch), a third of a second
# that no desktop pays and glplanet, which is not a Qt program, never does. So the benchmark
# runs in a bus of its own, as a desktop session would.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
    exec dbus-run-session -- "$0" "$@"
fi
if [ ! -x "$glplanet" ]; then
    echo "bench: $glplanet is missing; install the Debian package xscreensaver-gl-extra" >&2
    exit 1
fi
cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build_dir" --target Tellorin -j"$(nproc)"
cmake -S "$source_dir/bench" -B "$build_dir/bench" >/dev/null
cmake --build "$build_dir/bench" -j"$(nproc)"
meter=$build_dir/bench/frame-meter

# Nothing may reach the desktop of whoever runs this.
unset DISPLAY WAYLAND_DISPLAY
work=$(mktemp -d)
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
servers=""
stop_servers() {
    for pid in $servers; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in $servers; do
        wait "$pid" 2>/dev/null || true
    done
    servers=""
}
trap 'stop_servers; rm -rf "$work"' EXIT
trap 'exit 130' INT TERM
# The program as built now: a rebuild while the benchmark runs must not change what it measures.
binary="$work/Tellorin"
cp "$build_dir/Tellorin" "$binary"

# Starts an X server on a display number it picks itself (-displayfd) and sets $display to it.
# Arguments: the host display (empty for none), then the server's command line.
start_server() {
    host=$1
    shift
    fifo="$work/displayfd"
    rm -f "$fifo"
    mkfifo "$fifo"
    DISPLAY=$host "$@" -displayfd 3 3>"$fifo" >>"$work/servers.log" 2>&1 &
    servers="$servers $!"
    if ! read -r number <"$fifo"; then
        echo "bench: $1 did not start; see its output:" >&2
        cat "$work/servers.log" >&2
        exit 1
    fi
    display=":$number"
}

start_one_screen() {
    start_server "" Xvfb -screen 0 "$1x24" -dpi 96 +extension GLX -nolisten tcp
}

start_two_screens() {
    start_server "" Xvfb -screen 0 3200x1080x24 -dpi 96 +extension GLX -nolisten tcp
    start_server "$display" Xephyr -br +xinerama -extension RANDR -dpi 96 -nolisten tcp \
        -screen 1920x1080 -origin 1920,0 -screen 1280x1024
}

# The tables that bench/$1 makes of the raw lines, then the lines themselves under the caption $2.
tables_and_lines() {
    echo
    awk -f "$source_dir/bench/$1" "$raw"
    echo
    echo "$2"
    echo
    echo '```'
    cat "$raw"
    echo '```'
}

# One line of memory figures in MB for process $1: key=value words, as the comparison's lines.
memory_line() {
    awk '/^VmRSS:/ {rss = $2} /^RssAnon:/ {anon = $2} /^RssFile:/ {file = $2} /^RssShmem:/ {shmem = $2}
        END {printf "rss_mb=%.1f anon_mb=%.1f file_mb=%.1f shmem_mb=%.1f", rss / 1024, anon / 1024, file / 1024, shmem / 1024}' \
        "/proc/$1/status"
    awk '/\[heap\]/ {heap = 1; next} /^[0-9a-f]+-/ {heap = 0} heap && /^Rss:/ {kb += $2}
        END {printf " heap_mb=%.1f\n", kb / 1024}' "/proc/$1/smaps"
}

# The soak: one saver through the night, its memory once a minute.
soak() {
    commit=$(git -C "$source_dir" describe --always --dirty 2>/dev/null || echo unknown)
    start_one_screen 800x600
    folder=$(mktemp -d "$work/tellorin.XXXXXX")
    cp "$binary" "$folder/"
    started=$(date -u '+%Y-%m-%d %H:%M UTC')
    DISPLAY=$display "$folder/Tellorin" /s 2>>"$work/errors.log" &
    saver=$!
    minute=1
    while [ "$minute" -le "$soak_minutes" ]; do
        sleep 60
        if ! kill -0 "$saver" 2>/dev/null; then
            echo "bench: the saver ended before minute $minute; its output:" >&2
            cat "$work/errors.log" >&2
            exit 1
        fi
        echo "minute=$minute $(memory_line "$saver")" | tee -a "$raw"
        minute=$((minute + 1))
    done
    kill "$saver"
    wait "$saver" || true
    {
        echo "# Soak: Tellorin /s through the night"
        echo
        echo "Made by \`bench/run.sh soak $soak_minutes\` from $started at commit \`$commit\`: one"
        echo "\`Tellorin /s\` at 800x600 on a private Xvfb, at its default settings, its memory read from"
        echo "/proc once a minute. MB; growth per hour from minute 10 to the end."
        tables_and_lines soak.awk "Every minute:"
    } >"$output"
    echo "bench: results in $output"
}

# A frame covers at least this share of the screen (see bench/frame-meter.c); the dialog is smaller.
frame_share=0.25
meter_options=""
raw="$work/raw.txt"
: >"$raw"

# One measured run: set-up label, program label, round, warm-up and measuring seconds, then the
# command; frame-meter's lines (slices first, the whole window last) each get the labels.
run() {
    setup=$1 program=$2 round=$3 settle=$4 span=$5
    shift 5
    if ! lines=$(DISPLAY=$display "$meter" -w "$settle" -m "$span" -a "$frame_share" $meter_options -- "$@" 2>>"$work/errors.log"); then
        lines="failed"
        echo "bench: $program on $setup, round $round: failed" >&2
    fi
    load=$(cut -d' ' -f1 /proc/loadavg)
    printf '%s\n' "$lines" | while IFS= read -r line; do
        echo "setup=$setup program=$program round=$round load=$load $line"
    done | tee -a "$raw"
}

# The featured bodies in turn from the Earth (Mars, Jupiter, ... Venus, the Earth again), one
# every $interval seconds. Every other flag is written out at its default: a flag that a
# settings file leaves out reads as off, and the scene would lose its panels, its orbits and
# its close-up view.
interval=${BENCH_INTERVAL:-10}
bench_settings() {
    printf '[General]\nInfo=true\nPlanet=true\nPlanetOrbit=true\nPlanetRandom=false\nTime=true\nTitle=true\nTimerCHange=%d\n' \
        $((interval * 1000)) >"$1/Tellorin.ini"
}

# A fresh Tellorin folder each time: the program keeps its settings beside itself.
run_tellorin() {
    setup=$1 round=$2 settle=$3 span=$4
    shift 4
    folder=$(mktemp -d "$work/tellorin.XXXXXX")
    cp "$binary" "$folder/"
    bench_settings "$folder"
    run "$setup" Tellorin "$round" "$settle" "$span" "$folder/Tellorin" "$@"
}

# One cycle of the nine bodies, a slice each, from the end of the first interval. The featured
# body changes a moment after the start (once the window is built, about half a second here):
# the slices start half a second late to match, so that each holds one body.
run_tellorin_cycle() {
    meter_options="-o $interval.5 -s $interval"
    run_tellorin "$1" "$2" 0 $((9 * interval)) /s
    meter_options=""
}

run_glplanet() {
    run "$1" glplanet "$2" "$warmup" "$measure" "$glplanet" -root --mode globe
}

if [ "$mode" = soak ]; then
    soak
    exit 0
fi

started=$(date -u '+%Y-%m-%d %H:%M UTC')
load_before=$(cut -d' ' -f1-3 /proc/loadavg)

for size in 1920x1080 640x480; do
    start_one_screen "$size"
    if [ "$size" = 1920x1080 ]; then
        renderer=$(DISPLAY=$display glxinfo -B 2>/dev/null | sed -n 's/^OpenGL renderer string: //p')
    fi
    round=1
    while [ "$round" -le "$rounds" ]; do
        if [ $((round % 2)) -eq 1 ]; then
            run_tellorin_cycle "$size" "$round"
            run_glplanet "$size" "$round"
        else
            run_glplanet "$size" "$round"
            run_tellorin_cycle "$size" "$round"
        fi
        round=$((round + 1))
    done
    stop_servers
done

# The dialog's preview: its second frame on screen is the first that shows it moving.
start_one_screen 1920x1080
frame_share=0
round=1
while [ "$round" -le "$rounds" ]; do
    run_tellorin dialog "$round" 2 5
    round=$((round + 1))
done
stop_servers
frame_share=0.25

start_two_screens
round=1
while [ "$round" -le "$rounds" ]; do
    run_tellorin two-screens "$round" 5 10 /s
    round=$((round + 1))
done
stop_servers

# Covered 2 s after the warm-up, measured for 30 s, then uncovered.
start_one_screen 1920x1080
meter_options="-c 2"
round=1
while [ "$round" -le "$rounds" ]; do
    run_tellorin covered "$round" "$warmup" 30 /s
    round=$((round + 1))
done
stop_servers
meter_options=""

load_after=$(cut -d' ' -f1-3 /proc/loadavg)
commit=$(git -C "$source_dir" describe --always --dirty 2>/dev/null || echo unknown)

{
    echo "# Benchmark: Tellorin against glplanet"
    echo
    echo "Made by \`bench/run.sh\` on $started at commit \`$commit\`: $(nproc) cores,"
    echo "$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1), ${renderer:-unknown renderer};"
    echo "load average $load_before before and $load_after after (1, 5, 15 minutes)."
    echo "Rounds: $rounds of each. \`Tellorin /s\` with its whole scene (the three panels, the orbits and"
    echo "the close-up view) alone: one cycle of the nine featured bodies in turn"
    echo "from the Earth, $((9 * interval)) s from $interval.5 s after the start, a slice of $interval s a body; glplanet"
    echo "measured for ${measure} s after ${warmup} s from the first frame"
    echo "(the dialog 5 s after 2 s, counting the frames of its preview and of the preview's close-up"
    echo "view, a window of its own; two screens 10 s after 5 s, counting the frames of both windows;"
    echo "covered for 30 s, from 2 s after another window went over the whole screen)."
    echo "Every program runs in a D-Bus session of the benchmark's own, as on a desktop."
    echo "Medians, min-max in brackets."
    tables_and_lines summary.awk "Every run, with the 1-minute load average when it ended:"
} >"$output"
echo "bench: results in $output"
