#!/usr/bin/python3
"""Whole-file conversions against the floor: `zeptool convert` beside
zep_floor_save, which only reads the same input whole and saves an output of
the same size as zeptool's the way the toolkit saves (temporary file, one
write, fsync, rename).  No program that reads and writes those bytes can do
less, so the ratio says what the coding and our file handling cost on top.

Pictures are 320x200, 4096x4096 and 16384x16384 (a side can be left out with
--sizes), each in three bands: flat areas, pure noise and sparse noise.  For
every conversion the table gives the median wall time of RUNS whole
processes of each, taken in turn, the ratio, the share of time in the
kernel, the page faults, and zeptool's peak memory against the budget of
input + output + picture (a process that does nothing holds about 1 MB).

    /usr/bin/python3 bench/bigpictures.py [--runs N] [--sizes 320x200,4096x4096]
        [--zeptool PATH] [--floor PATH] [--dir DIR]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
ap = argparse.ArgumentParser()
ap.add_argument("--runs", type=int, default=0, help="runs per command (default 21 small, 5 large)")
ap.add_argument("--sizes", default="320x200,4096x4096,16384x16384")
ap.add_argument("--zeptool", default=os.path.join(here, "../build-rel/tools/zeptool/zeptool"))
ap.add_argument("--floor", default=os.path.join(here, "../build-rel/bench/zep_floor_save"))
ap.add_argument("--dir", default="/dev/shm" if os.access("/dev/shm", os.W_OK) else "/tmp")
args = ap.parse_args()
zeptool, floor = os.path.abspath(args.zeptool), os.path.abspath(args.floor)
for p in (zeptool, floor):
    if not os.access(p, os.X_OK):
        sys.exit(f"bigpictures.py: {p} is missing (configure with -DZEP_BENCH=ON, build zeptool and zep_floor_save)")
work = tempfile.mkdtemp(dir=args.dir, prefix="zepbig.")


def picture(w, h):
    """BLK bytes: a third flat areas, a third noise, a third sparse noise."""
    rows = bytearray()
    third = max(1, h // 3)
    flat = b"".join(bytes([16 + (x * 8 // w) * 8]) * (w // 8 + 1) for x in range(8))[:w]
    for y in range(third):
        rows += flat
    rows += os.urandom(w * third)
    sparse = bytearray(bytes([3]) * (w * (h - 2 * third)))
    sparse[::13] = os.urandom(len(sparse[::13]))
    rows += sparse
    return bytes([w & 255, w >> 8, h & 255, h >> 8]) + bytes(rows)


def peak_kb(cmd):
    """Peak resident memory of one run, as /usr/bin/time sees it after the exec
    (a child's own rusage would count the forked copy of this script too)."""
    r = subprocess.run(["/usr/bin/time", "-f", "%M"] + cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                       check=True)
    return int(r.stderr.decode().strip().splitlines()[-1])


def run(cmd):
    """Wall seconds, system seconds, minor faults."""
    t = time.perf_counter()
    p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, ru = os.wait4(p.pid, 0)
    wall = time.perf_counter() - t
    err = p.stderr.read().decode()
    p.stderr.close()
    if status != 0:
        sys.exit(f"bigpictures.py: {' '.join(cmd)} failed: {err}")
    return wall, ru.ru_stime, ru.ru_minflt


conversions = {
    "small": [("blk", "bmp"), ("bmp", "blk"), ("blk", "pcx"), ("pcx", "blk"), ("blk", "cel"), ("cel", "blk"),
              ("blk", "pak"), ("pak", "blk"), ("blk", "lbm"), ("lbm", "blk"), ("blk", "png"), ("png", "blk")],
    "large": [("blk", "bmp"), ("bmp", "blk"), ("blk", "pcx"), ("pcx", "blk")],
}
goal = {"bmp": 1.3, "blk": 1.3, "pcx": 2.0}

print(f"zeptool convert against the floor, in {work}")
print(f"{'picture':>11} {'conversion':>10} {'zeptool ms':>10} {'floor ms':>9} {'ratio':>6} {'goal':>5}"
      f" {'sys %':>6} {'faults':>8} {'floor':>7} {'peak MB':>8} {'budget':>7}")
for size in args.sizes.split(","):
    w, h = (int(v) for v in size.split("x"))
    small = w * h <= 320 * 200
    runs = args.runs or (21 if small else 5)
    src = os.path.join(work, "p.blk")
    with open(src, "wb") as f:
        f.write(picture(w, h))
    # Every input format made from the same picture by zeptool itself.
    for fmt in {b for _, b in conversions["small" if small else "large"]} - {"blk"}:
        subprocess.run([zeptool, "convert", src, os.path.join(work, "p." + fmt)], check=True)
    for a, b in conversions["small" if small else "large"]:
        inp = os.path.join(work, "p." + a)
        out = os.path.join(work, "o." + b)
        fout = os.path.join(work, "f." + b)
        run([zeptool, "convert", inp, out])
        outsize = os.path.getsize(out)
        zt, fl = [], []
        for _ in range(runs):
            zt.append(run([zeptool, "convert", inp, out]))
            fl.append(run([floor, inp, fout, str(outsize)]))
        zwall = statistics.median(r[0] for r in zt)
        fwall = statistics.median(r[0] for r in fl)
        zsys = statistics.median(r[1] for r in zt)
        zflt = statistics.median(r[2] for r in zt)
        fflt = statistics.median(r[2] for r in fl)
        peak = peak_kb([zeptool, "convert", inp, out]) / 1024
        budget = (os.path.getsize(inp) + outsize + w * h) / 2**20
        g = 1.25 if small else goal[b if a == "blk" else a]
        print(f"{size:>11} {a + '->' + b:>10} {zwall * 1000:10.1f} {fwall * 1000:9.1f} {zwall / fwall:6.2f} {g:5.2f}"
              f" {100 * zsys / zwall:6.1f} {zflt:8.0f} {fflt:7.0f} {peak:8.1f} {budget:7.1f}")
        os.unlink(out)
        os.unlink(fout)
    for f in os.listdir(work):
        os.unlink(os.path.join(work, f))
shutil.rmtree(work)
