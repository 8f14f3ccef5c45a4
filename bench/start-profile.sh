#!/bin/sh
# Where the saver's start goes: `Tellorin /s` at 1920x1080 on a private Xvfb, from its start to
# its first whole frame, sampled with perf on every thread with their call chains, the CPU time
# and the page faults sorted into the stages of the start (bench/start-profile.awk says which).
# The table of medians goes to bench/start-profile.md (or BENCH_OUTPUT).
#
#     bench/start-profile.sh
#
# The first whole frame is the later of the first two glXSwapBuffers calls: the saver's view and
# its close-up view have each shown one by then. perf marks them with a probe on libGLX's
# glXSwapBuffers, which takes root. Unwinding every sample's stack (perf's dwarf mode) costs time
# of its own, so the sums run higher than the CPU time bench/run.sh measures from outside; the
# shares are what to read. BENCH_CPUS as bench/run.sh (it matters: llvmpipe starts one
# rasterizer thread a CPU), BENCH_ROUNDS (3) runs. Nothing here is a pass or fail.
set -eu

. "$(dirname "$0")/common.sh"
rounds=${BENCH_ROUNDS:-3}
output=${BENCH_OUTPUT:-$source_dir/bench/start-profile.md}
rate=1000    # CPU samples a second, each thread
fault_step=8 # one sample every so many page faults

if [ "$(id -u)" -ne 0 ] || ! command -v perf >/dev/null; then
    echo "bench: start-profile.sh needs root and perf (Debian's linux-perf)" >&2
    exit 1
fi
prepare
build_meter
libglx=$(ldconfig -p | awk '$1 == "libGLX.so.0" && /x86-64/ {print $NF; exit}')
perf probe -d probe_libGLX:glXSwapBuffers >/dev/null 2>&1 || true
perf probe -q -x "$libglx" glXSwapBuffers
trap 'perf probe -d probe_libGLX:glXSwapBuffers >/dev/null 2>&1; stop_servers; rm -rf "$work"' EXIT

# One profile of a start: round, the event sampled and how ("-F rate" or "-c step"), its weight
# (what a sample stands for: ms or faults). Appends a line per stage to the raw lines.
profile() {
    round=$1 event=$2 sampling=$3 weight=$4
    folder=$(fresh_folder)
    data="$work/perf.data"
    # shellcheck disable=SC2086 # the sampling is two words
    DISPLAY=$display "$meter" -w 0 -m 1 -- perf record -q $sampling -e "$event" \
        -e probe_libGLX:glXSwapBuffers --call-graph=dwarf,16384 -o "$data" \
        "$folder/Tellorin" /s >/dev/null 2>>"$work/errors.log"
    perf script -i "$data" -F comm,pid,tid,time,event,ip,sym,dso 2>/dev/null |
        awk -v event="$event" -f "$source_dir/bench/start-profile.awk" |
        while IFS= read -r line; do
            echo "round=$round event=$event weight=$weight $line"
        done >>"$raw"
    rm -f "$data"
}

started=$(date -u '+%Y-%m-%d %H:%M UTC')
start_one_screen 1920x1080
round=1
while [ "$round" -le "$rounds" ]; do
    profile "$round" cpu-clock "-F $rate" "$(awk -v r="$rate" 'BEGIN {print 1000 / r}')"
    profile "$round" page-faults "-c $fault_step" "$fault_step"
    round=$((round + 1))
done
commit=$(commit_name)

{
    echo "# Where the start goes"
    echo
    echo "Made by \`bench/start-profile.sh\` on $started at commit \`$commit\`: $cpus,"
    echo "$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)."
    echo "\`Tellorin /s\` at 1920x1080 from its start to its first whole frame, $rounds runs for each"
    echo "event, medians. CPU time sampled $rate times a second on every thread, with perf's stack"
    echo "unwinding adding to it; page faults one sample in $fault_step."
    tables_and_lines start-profile-table.awk "The stages of each run:"
} >"$output"
echo "bench: profile in $output"
