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
# dialog (no argument) for its time to an animated preview, `Tellorin /s` on one, two and three
# screens of 1920x1080 (Xephyr with Xinerama nested in an Xvfb, as the tests do), each screen's
# window counted apart, for its frames on every screen, its start and its memory per extra
# screen, and `Tellorin /s`
# while another window covers the whole screen, with the time from uncovering it to the next
# frame. Last, the real XScreenSaver daemon at 1280x720 with each in turn as its one hack
# (`Tellorin --root`, `glplanet -root --mode globe`), beside two CPU-bound loops at the ordinary
# priority (the daemon runs its hacks at nice 10): the time from `xscreensaver-command -activate`
# to the hack's scene on screen, and from `-deactivate` to the hack's end.
# bench/frame-meter.c says what is measured and how.
#
# BENCH_ROUNDS (3), BENCH_WARMUP (5 s) and BENCH_MEASURE (15 s) change the rounds and times
# (the cycle's times are the interval's, BENCH_INTERVAL, 10 s);
# BENCH_OUTPUT another file for the table. BENCH_CPUS, a CPU list for `taskset -c` (such as 0,1,
# for the two cores of the machines the program is made for), runs everything measured there on
# those CPUs alone. BENCH_ONLY=daemon runs the daemon's row alone, BENCH_ONLY=screens the rows of
# one, two and three screens alone. Nothing here is a pass or fail: the figures depend on
# the machine and on whatever else runs on it, which is why the load average goes with each run.
# The memory of one saver over hours is bench/soak.sh's.
set -eu

. "$(dirname "$0")/common.sh"
rounds=${BENCH_ROUNDS:-3}
warmup=${BENCH_WARMUP:-5}
measure=${BENCH_MEASURE:-15}
interval=${BENCH_INTERVAL:-10}
output=${BENCH_OUTPUT:-$source_dir/bench/results.md}
only=${BENCH_ONLY:-}
glplanet=/usr/libexec/xscreensaver/glplanet
# A frame covers at least this share of the screen (see bench/frame-meter.c); the dialog is smaller.
frame_share=0.25

if [ -n "$only" ] && [ "$only" != daemon ] && [ "$only" != screens ]; then
    echo "bench: BENCH_ONLY is daemon, screens or unset, not $only" >&2
    exit 1
fi
if [ ! -x "$glplanet" ]; then
    echo "bench: $glplanet is missing; install the Debian package xscreensaver-gl-extra" >&2
    exit 1
fi
prepare
build_meter

# Screens of 1920x1080 side by side, as many as given: Xephyr's host windows all go to the
# host's top left, and Xinerama lays the screens out in a row.
start_screens() {
    count=$1
    set --
    each=1
    while [ "$each" -le "$count" ]; do
        set -- "$@" -screen 1920x1080
        each=$((each + 1))
    done
    start_server "" Xvfb -screen 0 1920x1080x24 -dpi 96 +extension GLX -nolisten tcp
    start_server "$display" Xephyr -br +xinerama -extension RANDR -dpi 96 -nolisten tcp "$@"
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

# Tellorin's run first in odd rounds and glplanet's first in even ones. Arguments: round,
# Tellorin's command, glplanet's, then what both get after the round.
alternate() {
    alternate_round=$1 tellorin=$2 other=$3
    shift 3
    if [ $((alternate_round % 2)) -eq 1 ]; then
        "$tellorin" "$alternate_round" "$@"
        "$other" "$alternate_round" "$@"
    else
        "$other" "$alternate_round" "$@"
        "$tellorin" "$alternate_round" "$@"
    fi
}

# Arguments: round, set-up label.
compare() {
    alternate "$1" run_tellorin_cycle run_glplanet "$2"
}

# The XScreenSaver daemon on $display as an ordinary user, nobody (it will not run as root), in a
# home and a D-Bus session of its own, its one hack the command line given, started only on
# command; $daemon is its process once it answers xscreensaver-command.
start_daemon() {
    home=$(mktemp -d "$work/home.XXXXXX")
    cat >"$home/.xscreensaver" <<EOF
timeout: 2:00:00
cycle: 0:00:00
lock: False
fade: False
unfade: False
splash: False
dpmsEnabled: False
grabDesktopImages: False
mode: one
selected: 0
programs: GL: $1 \\n\\

EOF
    chmod 777 "$home"
    # It ends with the benchmark, however that ends.
    HOME=$home DISPLAY=$display env -u XDG_RUNTIME_DIR setpriv --pdeathsig KILL --reuid=nobody \
        --regid=nogroup --clear-groups dbus-run-session -- xscreensaver -no-splash >>"$work/daemon.log" 2>&1 &
    daemon=$!
    tries=0
    until DISPLAY=$display xscreensaver-command -version >/dev/null 2>&1; do
        tries=$((tries + 1))
        if [ "$tries" -gt 300 ]; then
            echo "bench: the XScreenSaver daemon did not start; its output:" >&2
            cat "$work/daemon.log" >&2
            exit 1
        fi
        sleep 0.1
    done
}

stop_daemon() {
    DISPLAY=$display xscreensaver-command -exit >>"$work/daemon.log" 2>&1 || kill "$daemon"
    wait "$daemon" || true
}

# Two CPU-bound loops at the ordinary priority, in $loops, each killed if the benchmark ends first.
start_loops() {
    loops=""
    for _ in 1 2; do
        setpriv --pdeathsig KILL sh -c 'while :; do :; done' &
        loops="$loops $!"
    done
}

stop_loops() {
    for pid in $loops; do
        kill "$pid"
        wait "$pid" 2>/dev/null || true
    done
    loops=""
}

# The process of the daemon $1's hack whose program is $2: one of the daemon's descendants, not a
# copy of the same program that something else on the machine runs at the same time.
hack_pid() {
    for pid in $(ps -e -o pid= -o ppid= | awk -v daemon="$1" '{ parent[$1] = $2 }
            END { for (p in parent)
                      for (q = parent[p]; q in parent; q = parent[q])
                          if (q == daemon) { print p; break } }'); do
        if [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$2" ]; then
            echo "$pid"
            return
        fi
    done
}

# One run under the daemon: round, program label, the hack's executable, then its command line for
# ~/.xscreensaver. A line with the time from -activate to the scene on screen and, 2 s later, from
# -deactivate to the hack's end (left out if its process was not found or did not end).
run_daemon() {
    round=$1 program=$2 executable=$3 hack=$4
    start_daemon "$hack"
    start_loops
    if line=$(DISPLAY=$display "$meter" -d -a "$frame_share" -- xscreensaver-command -activate \
        2>>"$work/errors.log"); then
        hack_process=$(hack_pid "$daemon" "$executable")
        sleep 2
        if [ -n "$hack_process" ] && gone=$(DISPLAY=$display "$meter" -d -g "$hack_process" -- xscreensaver-command -deactivate \
            2>>"$work/errors.log"); then
            line="$line $gone"
        else
            echo "bench: $program under the daemon, round $round: no end of the hack after -deactivate" >&2
        fi
    else
        line="failed"
        echo "bench: $program under the daemon, round $round: failed" >&2
    fi
    load=$(cut -d' ' -f1 /proc/loadavg)
    stop_loops
    stop_daemon
    echo "setup=daemon program=$program round=$round load=$load $line" | tee -a "$raw"
}

# Tellorin from a fresh folder that the daemon's user may write to (it keeps its settings there).
run_daemon_tellorin() {
    folder=$(fresh_folder)
    bench_settings "$folder"
    chmod 777 "$folder"
    chmod 666 "$folder/Tellorin.ini"
    run_daemon "$1" Tellorin "$folder/Tellorin" "\"Tellorin\" $folder/Tellorin --root"
}

run_daemon_glplanet() {
    run_daemon "$1" glplanet "$glplanet" "$glplanet -root --mode globe"
}

compare_daemon() {
    alternate "$1" run_daemon_tellorin run_daemon_glplanet
}

note_renderer() {
    if [ -z "${renderer:-}" ]; then
        renderer=$(DISPLAY=$display glxinfo -B 2>/dev/null | sed -n 's/^OpenGL renderer string: //p')
    fi
}

started=$(date -u '+%Y-%m-%d %H:%M UTC')
load_before=$(cut -d' ' -f1-3 /proc/loadavg)

if [ -z "$only" ]; then
    for size in 1920x1080 640x480; do
        start_one_screen "$size"
        note_renderer
        in_rounds compare "$size"
        stop_servers
    done

    # The dialog's preview: its second frame on screen is the first that shows it moving.
    start_one_screen 1920x1080
    in_rounds run_tellorin dialog "" -w 2 -m 5 -a 0
    stop_servers


    # Covered 2 s after the warm-up, measured for 30 s, then uncovered.
    start_one_screen 1920x1080
    in_rounds run_tellorin covered /s -w "$warmup" -m 30 -a "$frame_share" -c 2
    stop_servers
fi

# Each screen's window counted apart: on the root, Xephyr reports the first screen's alone.
if [ -z "$only" ] || [ "$only" = screens ]; then
    for screens in 1 2 3; do
        start_screens "$screens"
        note_renderer
        in_rounds run_tellorin "screens-$screens" /s -w 5 -m 10 -a "$frame_share" -p
        stop_servers
    done
fi

if [ -z "$only" ] || [ "$only" = daemon ]; then
    # The folders of the daemon's hacks and homes are in the work folder.
    chmod 755 "$work"
    start_one_screen 1280x720
    note_renderer
    in_rounds compare_daemon
    stop_servers
fi

load_after=$(cut -d' ' -f1-3 /proc/loadavg)
commit=$(commit_name)

{
    echo "# Benchmark: Tellorin against glplanet"
    echo
    echo "Made by \`bench/run.sh\` on $started at commit \`$commit\`: $cpus,"
    echo "$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1), ${renderer:-unknown renderer};"
    echo "load average $load_before before and $load_after after (1, 5, 15 minutes)."
    echo "Rounds: $rounds of each."
    if [ -z "$only" ]; then
        echo "\`Tellorin /s\` with its whole scene (the three panels, the orbits and"
        echo "the close-up view) alone: one cycle of the nine featured bodies in turn"
        echo "from the Earth, $((9 * interval)) s from $interval.5 s after the start, a slice of $interval s a body; glplanet"
        echo "measured for ${measure} s after ${warmup} s from the first frame"
        echo "(the dialog 5 s after 2 s, counting the frames of its preview and of the preview's close-up"
        echo "view, a window of its own;"
        echo "covered for 30 s, from 2 s after another window went over the whole screen)."
    else
        echo "BENCH_ONLY=$only: the rows of $only alone."
    fi
    if [ -z "$only" ] || [ "$only" = screens ]; then
        echo "\`Tellorin /s\` on one, two and three screens of 1920x1080 (Xephyr with Xinerama) measured"
        echo "for 10 s after 5 s, each screen's window counted apart (\`frame-meter -p\`)."
    fi
    if [ -z "$only" ] || [ "$only" = daemon ]; then
        echo "Under the XScreenSaver daemon at 1280x720 (its hacks at nice 10) beside two busy loops, each"
        echo "program its one hack: from \`xscreensaver-command -activate\` to the scene on screen, and"
        echo "2 s later from \`-deactivate\` to the hack's end."
    fi
    echo "Every program runs in a D-Bus session of the benchmark's own, as on a desktop."
    echo "Medians, min-max in brackets."
    tables_and_lines summary.awk "Every run, with the 1-minute load average when it ended:" -v only="$only"
} >"$output"
echo "bench: results in $output"
