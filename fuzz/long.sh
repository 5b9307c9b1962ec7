#!/bin/bash
# A long fuzz run: every reader until it has done RUNS executions (default
# 10 million), WORKERS processes per target sharing one corpus (default 1),
# at most JOBS processes at once (ZEP_FUZZ_JOBS, default 4), at the lowest
# priority so the machine stays usable.  Targets start in the order given,
# so name the slow ones first.  Prints executions, seconds and coverage per
# target at the end; exits non-zero when any worker found a fault.
#
# Allocations above 64 MB fail instead of being made: a header announcing a
# huge picture then takes the reader's out-of-memory path, which keeps the
# address sanitizer's cost per run small (poisoning the shadow of a 256 MB
# picture costs more than a thousand ordinary runs).  Pictures up to
# 8192x8192 are still allocated and decoded.  A C++ allocation above the
# limit cannot fail quietly, so the sanitizer reports it as a fault: readers
# whose input can ask for that much hold less in the fuzz build.
#
#   fuzz/long.sh [RUNS] [WORKERS] [TARGET...]
set -euo pipefail
runs=${1:-10000000}
workers=${2:-1}
shift 2 || shift $#
here=$(cd "$(dirname "$0")" && pwd)
src=$(dirname "$here")
build=${ZEP_FUZZ_BUILD:-$src/build-fuzz}
work=${ZEP_FUZZ_WORK:-$build/fuzz-long}
jobs=${ZEP_FUZZ_JOBS:-4}
targets=${*:-gifin pak palette library sprite pcx blk cel ase json iff bmp png font ani}

CC=clang CXX=clang++ cmake -S "$src" -B "$build" -G Ninja -DZEP_FUZZ=ON -DZEP_TESTS=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$build" fuzz_makeseeds $(for t in $targets; do echo "fuzz_$t"; done) >/dev/null
mkdir -p "$work"
"$build/fuzz/fuzz_makeseeds" "$work/seeds" >/dev/null
export ASAN_OPTIONS=allocator_may_return_null=1:max_allocation_size_mb=64:quarantine_size_mb=32
per=$(( (runs + workers - 1) / workers ))
status=0
running=0
for t in $targets; do
    mkdir -p "$work/corpus-$t" "$work/crash-$t"
    for w in $(seq 1 "$workers"); do
        if [ "$running" -ge "$jobs" ]; then
            wait -n || status=1
            running=$((running - 1))
        fi
        (cd "$work/crash-$t" && nice -n 19 "$build/fuzz/fuzz_$t" -runs="$per" -timeout=10 -rss_limit_mb=2048 \
            -print_final_stats=1 "$work/corpus-$t" "$work/seeds/$t" >"$work/log-$t-$w.txt" 2>&1) &
        running=$((running + 1))
    done
done
while [ "$running" -gt 0 ]; do
    wait -n || status=1
    running=$((running - 1))
done
for t in $targets; do
    total=0 seconds=0
    for w in $(seq 1 "$workers"); do
        log="$work/log-$t-$w.txt"
        n=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
        s=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
        total=$((total + n))
        [ "$s" -gt 0 ] && seconds=$((seconds + n / s))
    done
    cov=$(grep -o 'cov: [0-9]*' "$work/log-$t-$workers.txt" | tail -1 | grep -o '[0-9]*' || echo "?")
    found=$(ls "$work/crash-$t" | wc -l)
    echo "fuzz_$t: $total executions in about ${seconds}s of fuzzing, coverage $cov, $found findings"
done
exit $status
