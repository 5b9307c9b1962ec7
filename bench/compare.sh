#!/usr/bin/env bash
# Times `zeptool convert` against ImageMagick, netpbm and Pillow on the same
# 8-bit pictures: 320x200 and 4096x4096, and a 4096x4096 one in bands (flat
# areas, pure noise, sparse noise), PCX and BMP, decoding and encoding.
#
#   bench/compare.sh [RUNS]        (RUNS per command, default 7)
#   ZEPTOOL=path/to/zeptool bench/compare.sh
#
# Every figure is the median wall time of whole processes (start-up, reading,
# coding, writing), all measured in this one run with the commands of a case
# taken in turn, so drift in the machine's speed touches every tool alike.
# The ratios are each tool's median over zeptool's: above 1 means zeptool is
# faster.
#
# What each tool does:
#   decode  PCX/BMP -> the tool's raw pixels.  zeptool writes BLK (the
#           indices), Pillow its raw indices, ImageMagick and netpbm PPM
#           (they hold no raw indexed form).
#   encode  raw pixels -> 8-bit PCX/BMP.  zeptool and Pillow start from the
#           indices and the palette; ImageMagick and netpbm from PPM, so they
#           also gather the colour map, which is part of their path.
# Before timing, every tool's output is checked to show the same picture,
# and zeptool to read every other tool's PCX and BMP as they wrote it.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-7}
zeptool=${ZEPTOOL:-build/tools/zeptool/zeptool}
py=/usr/bin/python3
im=/usr/bin/convert
need=("$zeptool" "$py" "$im" /usr/bin/pcxtoppm /usr/bin/ppmtopcx /usr/bin/bmptopnm /usr/bin/ppmtobmp)
for t in "${need[@]}"; do
  if [ ! -x "$t" ]; then
    echo "compare.sh: $t is missing (build zeptool; scripts/deps.sh test installs the others)" >&2
    exit 1
  fi
done
if ! "$py" -c 'import PIL.Image' 2>/dev/null; then
  echo "compare.sh: Pillow is missing (python3-pil)" >&2
  exit 1
fi
zeptool=$(cd "$(dirname "$zeptool")" && pwd)/$(basename "$zeptool")

# Memory-backed when possible: the codecs are measured, not the disk.
base=/tmp
[ -d /dev/shm ] && [ -w /dev/shm ] && base=/dev/shm
work=$(mktemp -d "$base/zepbench.XXXXXX")
trap 'rm -rf "$work"' EXIT

export ZEPTOOL="$zeptool" IM="$im" WORK="$work" RUNS="$runs"
"$py" - <<'EOF'
import os, random, statistics, subprocess, sys, time
from PIL import Image, ImageDraw

zt, im, work, runs = os.environ["ZEPTOOL"], os.environ["IM"], os.environ["WORK"], int(os.environ["RUNS"])
os.chdir(work)

def picture(w, h, seed):
    """An 8-bit picture of gradients, flat shapes and a noisy patch, under a
    palette of 6-bit colours, shown as PCX and BMP store them (times 4)."""
    rnd = random.Random(seed)
    img = Image.linear_gradient("L").resize((w, h)).convert("P")
    d = ImageDraw.Draw(img)
    for _ in range(w * h // 4000 + 20):
        x, y = rnd.randrange(w), rnd.randrange(h)
        box = [x, y, x + rnd.randrange(4, w // 6 + 5), y + rnd.randrange(4, h // 6 + 5)]
        (d.rectangle if rnd.random() < 0.5 else d.ellipse)(box, fill=rnd.randrange(256))
    noise = Image.effect_noise((w // 5, h // 5), 64).convert("P")
    img.paste(noise, (w // 2, h // 2))
    pal6 = [rnd.randrange(64) for _ in range(768)]
    img.putpalette([c * 4 for c in pal6])
    return img, bytes(pal6)

def bands(w, h, seed):
    """The same picture's top third, pure noise in the middle third, and
    sparse noise below: one pixel in eight random on a flat background."""
    rnd = random.Random(seed)
    img, pal6 = picture(w, h, seed)
    px = bytearray(img.tobytes())
    third = h // 3
    px[third * w:2 * third * w] = rnd.randbytes(third * w)
    sparse = bytearray([17]) * ((h - 2 * third) * w)
    sparse[::8] = rnd.randbytes(len(sparse[::8]))
    px[2 * third * w:] = sparse
    out = Image.frombytes("P", (w, h), bytes(px))
    out.putpalette(img.getpalette())
    return out, pal6

def run(cmd, out=None):
    with open(out, "wb") if out else open(os.devnull, "wb") as f:
        subprocess.run(cmd, stdout=f, stderr=subprocess.PIPE, check=True)

def rgb(path):
    with Image.open(path) as i:
        return i.convert("RGB").tobytes()

def rgb_raw(path, size, pal):
    i = Image.frombytes("P", size, open(path, "rb").read()[-size[0] * size[1]:])
    i.putpalette(pal)
    return i.convert("RGB").tobytes()

pil_decode = ("from PIL import Image; import sys\n"
              "i = Image.open(sys.argv[1]); i.load(); open(sys.argv[2], 'wb').write(i.tobytes())")
pil_encode = ("from PIL import Image; import sys\n"
              "w, h = int(sys.argv[3]), int(sys.argv[4])\n"
              "i = Image.frombytes('P', (w, h), open(sys.argv[1], 'rb').read())\n"
              "i.putpalette(open(sys.argv[2], 'rb').read()); i.save(sys.argv[5])")

tools = ["zeptool", "ImageMagick", "netpbm", "Pillow"]
cases = []
for w, h, banded in [(320, 200, False), (4096, 4096, False), (4096, 4096, True)]:
    tag = ("bands-" if banded else "") + f"{w}x{h}"
    img, pal6 = (bands if banded else picture)(w, h, w)
    pal8 = img.getpalette()
    img.save(f"{tag}.png")
    open(f"{tag}.pal", "wb").write(pal6)
    open(f"{tag}.raw", "wb").write(img.tobytes())
    img.convert("RGB").save(f"{tag}.ppm")
    run([zt, "convert", f"{tag}.png", f"{tag}.blk"])
    want = rgb(f"{tag}.png")
    for fmt in ["pcx", "bmp"]:
        src = f"{tag}.{fmt}"
        run([zt, "convert", f"{tag}.png", src])
        netdec = "/usr/bin/pcxtoppm" if fmt == "pcx" else "/usr/bin/bmptopnm"
        dec = {
            "zeptool": ([zt, "convert", src, f"d-zt-{tag}.blk"], None, f"d-zt-{tag}.blk"),
            "ImageMagick": ([im, src, f"d-im-{tag}.ppm"], None, f"d-im-{tag}.ppm"),
            "netpbm": ([netdec, src], f"d-np-{tag}.ppm", f"d-np-{tag}.ppm"),
            "Pillow": (["/usr/bin/python3", "-c", pil_decode, src, f"d-pil-{tag}.raw"], None, f"d-pil-{tag}.raw"),
        }
        enc_im = [im, f"{tag}.ppm", "-type", "Palette"] + (
            [f"e-im-{tag}.pcx"] if fmt == "pcx" else ["-compress", "none", f"bmp3:e-im-{tag}.bmp"])
        netenc = ["/usr/bin/ppmtopcx", "-8bit", f"{tag}.ppm"] if fmt == "pcx" else ["/usr/bin/ppmtobmp", "-bpp", "8", f"{tag}.ppm"]
        enc = {
            "zeptool": ([zt, "convert", f"{tag}.blk", f"e-zt-{tag}.{fmt}", "--palette", f"{tag}.pal"], None, f"e-zt-{tag}.{fmt}"),
            "ImageMagick": (enc_im, None, f"e-im-{tag}.{fmt}"),
            "netpbm": (netenc, f"e-np-{tag}.{fmt}", f"e-np-{tag}.{fmt}"),
            "Pillow": (["/usr/bin/python3", "-c", pil_encode, f"{tag}.raw", f"{tag}.pal8",
                        str(w), str(h), f"e-pil-{tag}.{fmt}"], None, f"e-pil-{tag}.{fmt}"),
        }
        open(f"{tag}.pal8", "wb").write(bytes(pal8))
        # Each tool must give the same picture before it is timed.
        for name, (cmd, out, result) in dec.items():
            run(cmd, out)
            got = rgb_raw(result, (w, h), pal8) if result.endswith((".blk", ".raw")) else rgb(result)
            if got != want:
                sys.exit(f"compare.sh: {name} decodes {src} differently")
        for name, (cmd, out, result) in enc.items():
            run(cmd, out)
            if rgb(result) != want:
                sys.exit(f"compare.sh: {name}'s {fmt.upper()} of {tag} shows another picture")
            with Image.open(result) as i:
                if i.mode != "P":
                    sys.exit(f"compare.sh: {name} wrote {result} in mode {i.mode}, not 8-bit")
            # And zeptool reads what the others write.
            run([zt, "convert", result, "check.bmp"])
            if rgb("check.bmp") != want:
                sys.exit(f"compare.sh: zeptool reads {name}'s {fmt.upper()} of {tag} differently")
        cases.append((f"decode {fmt.upper()}", tag, dec))
        cases.append((f"encode {fmt.upper()}", tag, enc))

print(f"zeptool convert against other tools: median of {runs} runs, whole processes, in {work}")
print(f"{os.cpu_count()} CPUs; ratios are the tool's median over zeptool's (above 1: zeptool is faster)\n")
print(f"{'case':<12} {'picture':<16}" + "".join(f"{t:>22}" for t in tools))
for title, tag, cmds in cases:
    times = {t: [] for t in tools}
    for r in range(runs):
        order = tools[r % len(tools):] + tools[:r % len(tools)]
        for t in order:
            cmd, out, _ = cmds[t]
            start = time.perf_counter()
            run(cmd, out)
            times[t].append(time.perf_counter() - start)
    med = {t: statistics.median(v) for t, v in times.items()}
    row = f"{title:<12} {tag:<16}"
    for t in tools:
        ms = med[t] * 1000
        row += f"{ms:>13.1f} ms" + ("       " if t == "zeptool" else f" {med[t] / med['zeptool']:>5.1f}x")
    print(row, flush=True)
EOF
