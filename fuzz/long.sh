#!/bin/bash
# A long fuzz run: every reader until it has done RUNS executions (default
# 10 million), WORKERS processes per target sharing one corpus (default 2),
# at the lowest priority so the machine stays usable.  Prints the executions
# per target at the end; exits non-zero when any worker found a fault.
#
# Allocations above 64 MB fail instead of being made: a header announcing a
# huge picture then takes the reader's out-of-memory path, which keeps the
# address sanitizer's cost per run small (poisoning the shadow of a 256 MB
# picture costs more than a thousand ordinary runs).  Pictures up to
# 8192x8192 are still allocated and decoded.
#
#   fuzz/long.sh [RUNS] [WORKERS] [TARGET...]
set -euo pipefail
runs=${1:-10000000}
workers=${2:-2}
shift 2 || shift $#
here=$(cd "$(dirname "$0")" && pwd)
src=$(dirname "$here")
build=${ZEP_FUZZ_BUILD:-$src/build-fuzz}
work=${ZEP_FUZZ_WORK:-$build/fuzz-long}
targets=${*:-sprite blk pak pcx cel bmp iff font library}

CC=clang CXX=clang++ cmake -S "$src" -B "$build" -G Ninja -DZEP_FUZZ=ON -DZEP_TESTS=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$build" fuzz_makeseeds $(for t in $targets; do echo "fuzz_$t"; done) >/dev/null
mkdir -p "$work"
"$build/fuzz/fuzz_makeseeds" "$work/seeds" >/dev/null
export ASAN_OPTIONS=allocator_may_return_null=1:max_allocation_size_mb=64:quarantine_size_mb=32
per=$(( (runs + workers - 1) / workers ))
pids=()
for t in $targets; do
    mkdir -p "$work/corpus-$t" "$work/crash-$t"
    for w in $(seq 1 "$workers"); do
        (cd "$work/crash-$t" && nice -n 19 "$build/fuzz/fuzz_$t" -runs="$per" -timeout=10 -rss_limit_mb=2048 \
            -print_final_stats=1 "$work/corpus-$t" "$work/seeds/$t" >"$work/log-$t-$w.txt" 2>&1) &
        pids+=($!)
    done
done
status=0
for p in "${pids[@]}"; do wait "$p" || status=1; done
for t in $targets; do
    total=0
    for w in $(seq 1 "$workers"); do
        n=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/log-$t-$w.txt" | grep -o '[0-9]*$' || echo 0)
        total=$((total + n))
    done
    found=$(ls "$work/crash-$t" | wc -l)
    echo "fuzz_$t: $total executions, $found findings"
done
exit $status
