#!/usr/bin/env bash
# Batch conversion of N 320x200 PCX pictures (default 10000) to PNG in one
# directory, on tmpfs (/dev/shm) and on the disk (under /tmp), each program
# in turn, median of R rounds (default 3):
#   zeptool convert --to png -o DIR        its default workers
#   zeptool ... --jobs 1 / --jobs K        one worker, and K for K in JOBS
#   a Pillow process pool                  /usr/bin/python3, one process a core
#   gm mogrify -format png                 one process, OMP_NUM_THREADS=1
#   mogrify -format png                    ImageMagick, one process
#   vips copy                              one process a file, xargs -P cores
# Each round runs every program once, in turn; the load average is printed
# at each round's start.
# Then the skewed batch: 15 4096x4096 pictures of noise among small ones, placed
# where striding the list among 15 workers gives them all to one, against
# the same files with the big ones spread evenly (--jobs 15 and default).
# The other programs are for comparison only: install them by hand
# (python3-pil, graphicsmagick, imagemagick, libvips-tools).
# PEERS names the other programs to run (default "pillow gm magick vips"),
# FILESYSTEMS where (default "/dev/shm /tmp").
#   ZEPTOOL=build-bench/tools/zeptool/zeptool bench/batch_peers.sh [N] [R]
set -euo pipefail
zeptool=$(realpath "${ZEPTOOL:-build/tools/zeptool/zeptool}")
n=${1:-10000}
rounds=${2:-3}
jobs_list=${JOBS:-"2 4 8 15"}
peers=" ${PEERS-pillow gm magick vips} "
filesystems=${FILESYSTEMS:-"/dev/shm /tmp"}
cores=$(nproc)
here=$(cd "$(dirname "$0")" && pwd)

now() { date +%s.%N; }
median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

# The seed picture: the banded 320x200 picture of the codec benchmarks.
seed_dir=$(mktemp -d)
trap 'rm -rf "$seed_dir" /dev/shm/zep-batch-peers /tmp/zep-batch-peers' EXIT
/usr/bin/python3 - "$seed_dir" <<'PY'
import struct, sys, zlib, random
d = sys.argv[1]
def chunk(t, b):
    return struct.pack('>I', len(b)) + t + b + struct.pack('>I', zlib.crc32(t + b) & 0xffffffff)
def png(path, w, h, seed, noise=False):
    r = random.Random(seed)
    rows = bytearray()
    if noise:
        rows = b''.join(b'\0' + r.randbytes(w) for _ in range(h))
    for y in range(h if not noise else 0):
        rows.append(0)
        for x in range(w):
            if y < h // 3: v = 17 if (x // 13 + y // 11) % 3 else (x // 13 * 7 + y // 11) % 255 + 1
            elif y < 2 * h // 3: v = r.randrange(256)
            else: v = r.randrange(256) if r.randrange(8) == 0 else 17
            rows.append(v)
    pal = bytes((i * k) % 256 for i in range(256) for k in (1, 3, 5))
    open(path, 'wb').write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 3, 0, 0, 0)) +
                          chunk(b'PLTE', pal) + chunk(b'IDAT', zlib.compress(bytes(rows), 6)) + chunk(b'IEND', b''))
png(d + '/small.png', 320, 200, 1)
png(d + '/big.png', 4096, 4096, 2, noise=True)
PY
"$zeptool" convert "$seed_dir/small.png" "$seed_dir/small.pcx"
"$zeptool" convert "$seed_dir/big.png" "$seed_dir/big.pcx"

cat >"$seed_dir/pool.py" <<'PY'
import os, sys
from multiprocessing import Pool
from PIL import Image
out = sys.argv[1]
def convert(path):
    Image.open(path).save(os.path.join(out, os.path.basename(path)[:-4] + '.png'))
if __name__ == '__main__':
    files = [os.path.join(sys.argv[2], f) for f in sorted(os.listdir(sys.argv[2]))]
    with Pool(os.cpu_count()) as p:
        p.map(convert, files, chunksize=16)
PY

# add NAME COMMAND...: a program for the next run_all.  run_all: R rounds,
# each running every program added in turn (so a change in the machine's
# load falls on all of them alike) into a fresh output directory $out, the
# load average printed at each round's start; then each one's median wall
# time, kept in $seed_dir/t-NAME.
names=() commands=()
add() {
    names+=("$1")
    shift
    commands+=("$(printf '%q ' "$@")")
}
run_all() {
    local r i t0 t1
    for r in $(seq "$rounds"); do
        echo "  round $r, load average $(cut -d' ' -f1-3 /proc/loadavg)"
        for i in "${!names[@]}"; do
            rm -rf "$out" && mkdir -p "$out"
            t0=$(now)
            eval "${commands[$i]}" >/dev/null 2>&1 || { echo "${names[$i]} failed" >&2; continue; }
            t1=$(now)
            awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }' >>"$seed_dir/r-${names[$i]}"
        done
    done
    for i in "${!names[@]}"; do
        [ -s "$seed_dir/r-${names[$i]}" ] || continue
        median <"$seed_dir/r-${names[$i]}" >"$seed_dir/t-${names[$i]}"
        rm -f "$seed_dir/r-${names[$i]}"
        printf '  %-40s %8.3f s\n' "${names[$i]}" "$(cat "$seed_dir/t-${names[$i]}")"
    done
    names=() commands=()
}

for fs in $filesystems; do
    base=$fs/zep-batch-peers
    rm -rf "$base" && mkdir -p "$base/in"
    for i in $(seq -w 1 "$n"); do cp "$seed_dir/small.pcx" "$base/in/p$i.pcx"; done
    out=$base/out
    echo "$n pictures 320x200, PCX to PNG, on $fs ($(stat -f -c %T "$fs")):"
    add zeptool "$zeptool" convert "$base"/in/*.pcx --to png -o "$out"
    add zeptool-jobs-1 "$zeptool" convert "$base"/in/*.pcx --to png -o "$out" --jobs 1
    for k in $jobs_list; do add "zeptool-jobs-$k" "$zeptool" convert "$base"/in/*.pcx --to png -o "$out" --jobs "$k"; done
    # ZEPTOOL_BEFORE: another build of zeptool beside this one (a change's
    # effect, in the same rounds).
    if [ -n "${ZEPTOOL_BEFORE:-}" ]; then
        add before "$(realpath "$ZEPTOOL_BEFORE")" convert "$base"/in/*.pcx --to png -o "$out"
        add before-jobs-1 "$(realpath "$ZEPTOOL_BEFORE")" convert "$base"/in/*.pcx --to png -o "$out" --jobs 1
    fi
    if [[ $peers == *" pillow "* ]] && /usr/bin/python3 -c 'import PIL' 2>/dev/null; then
        add pillow-pool /usr/bin/python3 "$seed_dir/pool.py" "$out" "$base/in"
    fi
    # mogrify writes beside its inputs: a copy of them in the output folder.
    if [[ $peers == *" gm "* ]] && command -v gm >/dev/null; then
        add gm-mogrify sh -c "cp $base/in/*.pcx $out/ && cd $out && OMP_NUM_THREADS=1 gm mogrify -format png *.pcx"
    fi
    if [[ $peers == *" magick "* ]] && [ -x /usr/bin/mogrify ]; then
        add magick-mogrify sh -c "cp $base/in/*.pcx $out/ && cd $out && /usr/bin/mogrify -format png *.pcx"
    fi
    if [[ $peers == *" vips "* ]] && command -v vips >/dev/null; then
        add vips-xargs sh -c "cd $base/in && ls | xargs -P $cores -I{} sh -c 'exec vips copy {} $out/\$(basename {} .pcx).png'"
    fi
    run_all
    awk -v z="$(cat "$seed_dir/t-zeptool")" -v one="$(cat "$seed_dir/t-zeptool-jobs-1")" \
        -v pil="$(cat "$seed_dir/t-pillow-pool" 2>/dev/null || echo 0)" \
        'BEGIN { printf "  default against --jobs 1: %.2fx faster", one / z; if (pil > 0) printf "; against the Pillow pool: %.2fx", pil / z; print "" }'
    rm -f "$seed_dir/t-pillow-pool"
    rm -rf "$base"
done

# The skewed batch, on tmpfs: 15 big pictures and 600 small ones.
base=/dev/shm/zep-batch-peers
rm -rf "$base" && mkdir -p "$base/skewed" "$base/even"
small=600
for i in $(seq -w 1 $((small + 15))); do
    k=$((10#$i - 1))
    # skewed: the big ones at 0, 15, 30, ...; even: at every 41st place
    if [ $((k % 15)) -eq 0 ] && [ $((k / 15)) -lt 15 ]; then cp "$seed_dir/big.pcx" "$base/skewed/f$i.pcx"; else cp "$seed_dir/small.pcx" "$base/skewed/f$i.pcx"; fi
    if [ $((k % 41)) -eq 0 ] && [ $((k / 41)) -lt 15 ]; then cp "$seed_dir/big.pcx" "$base/even/f$i.pcx"; else cp "$seed_dir/small.pcx" "$base/even/f$i.pcx"; fi
done
out=$base/out
echo "skewed batch: 15 pictures 4096x4096 among $small of 320x200, on /dev/shm:"
for j in 15 default; do
    extra=()
    [ "$j" = default ] || extra=(--jobs "$j")
    add "skewed-$j" "$zeptool" convert "$base"/skewed/*.pcx --to png -o "$out" "${extra[@]}"
    add "even-$j" "$zeptool" convert "$base"/even/*.pcx --to png -o "$out" "${extra[@]}"
    run_all
    awk -v s="$(cat "$seed_dir/t-skewed-$j")" -v e="$(cat "$seed_dir/t-even-$j")" -v j="$j" \
        'BEGIN { printf "  jobs %s: skewed / even = %.2f\n", j, s / e }'
done
: "$here"
