#!/bin/sh
# The saver's memory through the night: runs one `Tellorin /s` at 800x600 on a private Xvfb for
# the minutes given (130 unless given), reads its memory from /proc once a minute (the resident
# set, split into anonymous memory, of which glibc's [heap] segment, and mapped files) and writes
# the figures, with the growth per hour after the first ten minutes, to bench/soak.md (or
# BENCH_OUTPUT).
#
#     bench/soak.sh [minutes]
#
# Builds Release into build-release/ (or $TELLORIN_BUILD_DIR) as bench/run.sh does, honours
# BENCH_CPUS as it does, and like it passes or fails nothing.
set -eu

. "$(dirname "$0")/common.sh"
minutes=${1:-130}
output=${BENCH_OUTPUT:-$source_dir/bench/soak.md}
prepare

# One line of memory figures in MB for process $1: key=value words, as the comparison's lines.
memory_line() {
    awk '/^VmRSS:/ {rss = $2} /^RssAnon:/ {anon = $2} /^RssFile:/ {file = $2} /^RssShmem:/ {shmem = $2}
        END {printf "rss_mb=%.1f anon_mb=%.1f file_mb=%.1f shmem_mb=%.1f", rss / 1024, anon / 1024, file / 1024, shmem / 1024}' \
        "/proc/$1/status"
    awk '/\[heap\]/ {heap = 1; next} /^[0-9a-f]+-/ {heap = 0} heap && /^Rss:/ {kb += $2}
        END {printf " heap_mb=%.1f\n", kb / 1024}' "/proc/$1/smaps"
}

commit=$(commit_name)
start_one_screen 800x600
folder=$(fresh_folder)
started=$(date -u '+%Y-%m-%d %H:%M UTC')
DISPLAY=$display "$folder/Tellorin" /s 2>>"$work/errors.log" &
saver=$!
minute=1
while [ "$minute" -le "$minutes" ]; do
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
    echo "Made by \`bench/soak.sh $minutes\` from $started at commit \`$commit\` on $cpus: one"
    echo "\`Tellorin /s\` at 800x600 on a private Xvfb, at its default settings, its memory read from"
    echo "/proc once a minute. MB; growth per hour from minute 10 to the end."
    tables_and_lines soak.awk "Every minute:"
} >"$output"
echo "bench: results in $output"
