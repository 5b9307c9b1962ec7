#!/usr/bin/env bash
# Batch conversion with zeptool: N pictures (default 1000) converted PCX to
# PNG by one `zeptool convert ... --to png -o DIR` against one zeptool
# process per file, run one after another and N at a time on every core.
#   ZEPTOOL=build/tools/zeptool/zeptool bench/zeptool_batch.sh [N] [WxH]
set -euo pipefail
zeptool=$(realpath "${ZEPTOOL:-build/tools/zeptool/zeptool}")
n=${1:-1000}
size=${2:-320x200}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# One picture of the size, converted from a palettised PNG that Python
# writes with the standard library only, then copied n times.
w=${size%x*} h=${size#*x}
/usr/bin/python3 - "$w" "$h" <<'PY'
import struct, sys, zlib
w, h = int(sys.argv[1]), int(sys.argv[2])
def chunk(t, d):
    return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
rows = b''.join(b'\0' + bytes((x * 7 + y * 3) % 256 for x in range(w)) for y in range(h))
pal = bytes((i * k) % 256 for i in range(256) for k in (1, 3, 5))
png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 3, 0, 0, 0)) + \
      chunk(b'PLTE', pal) + chunk(b'IDAT', zlib.compress(rows, 9)) + chunk(b'IEND', b'')
open('seed.png', 'wb').write(png)
PY
"$zeptool" convert seed.png seed.pcx
mkdir in
for i in $(seq -w 1 "$n"); do cp seed.pcx "in/p$i.pcx"; done

now() { date +%s.%N; }
report() { awk -v a="$2" -v b="$3" -v n="$n" -v what="$1" 'BEGIN { t = b - a; printf "%-44s %8.3f s  %7.3f ms a file\n", what, t, t * 1000 / n }'; }

t0=$(now); "$zeptool" convert in/*.pcx --to png -o batch; t1=$(now)
report "one process, --to png -o DIR (all cores)" "$t0" "$t1"
t0=$(now); "$zeptool" convert in/*.pcx --to png -o batch1 --jobs 1; t1=$(now)
report "one process, --jobs 1" "$t0" "$t1"
mkdir each
t0=$(now); for f in in/*.pcx; do b=${f##*/}; "$zeptool" convert "$f" "each/${b%.pcx}.png"; done; t1=$(now)
report "a process per file, one after another" "$t0" "$t1"
mkdir par
t0=$(now)
ls in/*.pcx | xargs -P "$(nproc)" -I{} sh -c 'b=$(basename {} .pcx); exec "$0" convert {} par/$b.png' "$zeptool"
t1=$(now)
report "a process per file, xargs -P $(nproc)" "$t0" "$t1"
cmp -s batch/p$(seq -w 1 "$n" | head -1).png each/p$(seq -w 1 "$n" | head -1).png && echo "outputs identical"
