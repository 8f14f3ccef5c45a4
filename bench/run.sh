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
# The memory of one saver over hours is bench/soak.sh's.
set -eu

. "$(dirname "$0")/common.sh"
rounds=${BENCH_ROUNDS:-3}
warmup=${BENCH_WARMUP:-5}
measure=${BENCH_MEASURE:-15}
interval=${BENCH_INTERVAL:-10}
output=${BENCH_OUTPUT:-$source_dir/bench/results.md}
glplanet=/usr/libexec/xscreensaver/glplanet
# A frame covers at least this share of the screen (see bench/frame-meter.c); the dialog is smaller.
frame_share=0.25

if [ ! -x "$glplanet" ]; then
    echo "bench: $glplanet is missing; install the Debian package xscreensaver-gl-extra" >&2
    exit 1
fi
prepare
cmake -S "$source_dir/bench" -B "$build_dir/bench" >/dev/null
cmake --build "$build_dir/bench" -j"$(nproc)"
meter=$build_dir/bench/frame-meter

start_two_screens() {
    start_server "" Xvfb -screen 0 3200x1080x24 -dpi 96 +extension GLX -nolisten tcp
    start_server "$display" Xephyr -br +xinerama -extension RANDR -dpi 96 -nolisten tcp \
        -screen 1920x1080 -origin 1920,0 -screen 1280x1024
}

# Runs a command once a round, the round's number its first argument, then the other arguments.
in_rounds() {
    command=$1
    shift
    each=1
    while [ "$each" -le "$rounds" ]; do
        "$command" "$each" "$@"
        each=$((each + 1))
    done
}

# One measured run: round, set-up label and program label, then frame-meter's arguments (its
# options, "--" and the command); frame-meter's lines (slices first, the whole window last)
# each get the labels.
run() {
    round=$1 setup=$2 program=$3
    shift 3
    if ! lines=$(DISPLAY=$display "$meter" "$@" 2>>"$work/errors.log"); then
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
bench_settings() {
    printf '[General]\nInfo=true\nPlanet=true\nPlanetOrbit=true\nPlanetRandom=false\nTime=true\nTitle=true\nTimerCHange=%d\n' \
        $((interval * 1000)) >"$1/Tellorin.ini"
}

# Tellorin from a fresh folder with the benchmark's settings: round, set-up label, Tellorin's
# argument ("" for none, the settings dialog), then frame-meter's options.
run_tellorin() {
    round=$1 setup=$2 argument=$3
    shift 3
    folder=$(fresh_folder)
    bench_settings "$folder"
    run "$round" "$setup" Tellorin "$@" -- "$folder/Tellorin" ${argument:+"$argument"}
}

# One cycle of the nine bodies, a slice each, from the end of the first interval. The featured
# body changes a moment after the start (once the window is built, about half a second here):
# the slices start half a second late to match, so that each holds one body.
run_tellorin_cycle() {
    run_tellorin "$1" "$2" /s -w 0 -m $((9 * interval)) -a "$frame_share" -o "$interval.5" -s "$interval"
}

run_glplanet() {
    run "$1" "$2" glplanet -w "$warmup" -m "$measure" -a "$frame_share" -- "$glplanet" -root --mode globe
}

# Tellorin first in odd rounds and glplanet first in even ones. Arguments: round, set-up label.
compare() {
    if [ $(($1 % 2)) -eq 1 ]; then
        run_tellorin_cycle "$1" "$2"
        run_glplanet "$1" "$2"
    else
        run_glplanet "$1" "$2"
        run_tellorin_cycle "$1" "$2"
    fi
}

started=$(date -u '+%Y-%m-%d %H:%M UTC')
load_before=$(cut -d' ' -f1-3 /proc/loadavg)

for size in 1920x1080 640x480; do
    start_one_screen "$size"
    if [ "$size" = 1920x1080 ]; then
        renderer=$(DISPLAY=$display glxinfo -B 2>/dev/null | sed -n 's/^OpenGL renderer string: //p')
    fi
    in_rounds compare "$size"
    stop_servers
done

# The dialog's preview: its second frame on screen is the first that shows it moving.
start_one_screen 1920x1080
in_rounds run_tellorin dialog "" -w 2 -m 5 -a 0
stop_servers

start_two_screens
in_rounds run_tellorin two-screens /s -w 5 -m 10 -a "$frame_share"
stop_servers

# Covered 2 s after the warm-up, measured for 30 s, then uncovered.
start_one_screen 1920x1080
in_rounds run_tellorin covered /s -w "$warmup" -m 30 -a "$frame_share" -c 2
stop_servers

load_after=$(cut -d' ' -f1-3 /proc/loadavg)
commit=$(commit_name)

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
