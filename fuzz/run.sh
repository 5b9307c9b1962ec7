#!/bin/bash
# Builds every fuzz target with clang and runs each for SECONDS (default 60),
# all at once, from a seed corpus made by our own writers.  Exits non-zero
# when any target finds a fault; findings are left in the work directory.
set -euo pipefail
seconds=${1:-60}
here=$(cd "$(dirname "$0")" && pwd)
src=$(dirname "$here")
build=${ZEP_FUZZ_BUILD:-$src/build-fuzz}
work=${ZEP_FUZZ_WORK:-$build/fuzz-work}

CC=clang CXX=clang++ cmake -S "$src" -B "$build" -G Ninja -DZEP_FUZZ=ON -DZEP_TESTS=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets="sprite blk pak pcx cel bmp iff font library png json palette ani ase gifin"
ninja -C "$build" fuzz_makeseeds $(for t in $targets; do echo "fuzz_$t"; done) >/dev/null

mkdir -p "$work"
"$build/fuzz/fuzz_makeseeds" "$work/seeds"
pids=()
for t in $targets; do
    mkdir -p "$work/corpus-$t" "$work/crash-$t"
    (cd "$work/crash-$t" && "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 "$work/corpus-$t" "$work/seeds/$t" >"$work/log-$t.txt" 2>&1) &
    pids+=($!)
done
status=0
i=0
for t in $targets; do
    if ! wait "${pids[$i]}"; then
        echo "fuzz_$t: fault found, see $work/log-$t.txt and $work/crash-$t" >&2
        status=1
    fi
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/log-$t.txt" | grep -o '[0-9]*$' || echo "?")
    echo "fuzz_$t: $runs executions in ${seconds}s"
    i=$((i + 1))
done
exit $status
