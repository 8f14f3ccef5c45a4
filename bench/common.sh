# What bench/run.sh and bench/soak.sh share, sourced by both under `set -eu`: the tools installed,
# a D-Bus session of the benchmark's own, the program built in Release into build-release/ (or
# $TELLORIN_BUILD_DIR) and copied as it is now, a work folder removed at the end, private X
# servers and the Markdown the figures go to.
#
# BENCH_CPUS, a CPU list for `taskset -c` (such as 0,1: the two cores of the machines the program
# is made for), runs all that the benchmark measures on those CPUs alone; unset, on all of them.

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${TELLORIN_BUILD_DIR:-$source_dir/build-release}

"$source_dir/tools/setup.sh"
# A desktop session has a session bus, and a Qt program connects to it as it starts (for
# accessibility); where there is none, Qt first starts one (dbus-launch), a third of a second
# that no desktop pays and glplanet, which is not a Qt program, never does. So the benchmark
# runs in a bus of its own, as a desktop session would.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
    exec dbus-run-session -- "$0" "$@"
fi

# Builds the program and sets up the work folder, with the program as built now in $binary: a
# rebuild while the benchmark runs must not change what it measures. The lines of figures
# gather in $raw.
prepare() {
    cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build_dir" --target Tellorin -j"$(nproc)"
    pin_to_bench_cpus
    # Nothing may reach the desktop of whoever runs this.
    unset DISPLAY WAYLAND_DISPLAY
    work=$(mktemp -d)
    export XDG_RUNTIME_DIR="$work/runtime"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    servers=""
    trap 'stop_servers; rm -rf "$work"' EXIT
    trap 'exit 130' INT TERM
    binary="$work/Tellorin"
    cp "$build_dir/Tellorin" "$binary"
    raw="$work/raw.txt"
    : >"$raw"
}

# Pins this shell to $BENCH_CPUS, when it is set: whatever it starts from now on (the X servers,
# frame-meter and the programs it starts, a daemon, busy loops) runs under the same
# `taskset -c "$BENCH_CPUS"`. $cores is the machine's count, $cpus says which the benchmark used.
pin_to_bench_cpus() {
    cores=$(nproc)
    cpus="all $cores cores"
    if [ -n "${BENCH_CPUS:-}" ]; then
        taskset -c -p "$BENCH_CPUS" $$ >/dev/null
        cpus="CPUs $BENCH_CPUS of $cores cores (BENCH_CPUS)"
    fi
}

# Builds the benchmark's own tools beside the program; frame-meter's path goes to $meter.
build_meter() {
    cmake -S "$source_dir/bench" -B "$build_dir/bench" >/dev/null
    cmake --build "$build_dir/bench" -j"$(nproc)"
    meter=$build_dir/bench/frame-meter
}

stop_servers() {
    for pid in $servers; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in $servers; do
        wait "$pid" 2>/dev/null || true
    done
    servers=""
}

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

# A folder of its own with a copy of the program, which keeps its settings beside itself.
fresh_folder() {
    folder=$(mktemp -d "$work/tellorin.XXXXXX")
    cp "$binary" "$folder/"
    echo "$folder"
}

commit_name() {
    git -C "$source_dir" describe --always --dirty 2>/dev/null || echo unknown
}

# The tables that bench/$1 makes of the raw lines, then the lines themselves under the caption $2;
# any further arguments go to awk before the script (-v name=value).
tables_and_lines() {
    script=$1 caption=$2
    shift 2
    echo
    awk "$@" -f "$source_dir/bench/$script" "$raw"
    echo
    echo "$caption"
    echo
    echo '```'
    cat "$raw"
    echo '```'
}
