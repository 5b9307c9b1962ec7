#!/usr/bin/python3
"""The floor under every whole-process figure: how long starting and ending a
process that does nothing takes here, timed the way compare.sh times the
converters (subprocess.run, median), beside zeptool and netpbm on a 320x200
picture.  No program can be faster than the floor, so a ratio to another
tool is bounded by that tool's time over the floor.

    /usr/bin/python3 bench/floor.py [ZEPTOOL] [RUNS]
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

zeptool = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build-bench/tools/zeptool/zeptool")
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 41
base = "/dev/shm" if os.access("/dev/shm", os.W_OK) else "/tmp"
work = tempfile.mkdtemp(dir=base, prefix="zepfloor.")
os.chdir(work)
subprocess.run(["cc", "-O2", "-static", "-x", "c", "-", "-o", "nothing"], input=b"int main(void){return 0;}",
               check=True)
from PIL import Image  # noqa: E402  (Debian's Pillow, only to make the picture)

img = Image.linear_gradient("L").resize((320, 200)).convert("P")
img.save("p.png")
subprocess.run([zeptool, "convert", "p.png", "p.pcx"], check=True)
subprocess.run([zeptool, "convert", "p.png", "p.bmp"], check=True)


def median_ms(cmd, out=None):
    times = []
    for _ in range(runs):
        with open(out or os.devnull, "wb") as f:
            t = time.perf_counter()
            subprocess.run(cmd, stdout=f, stderr=subprocess.PIPE, check=True)
            times.append(time.perf_counter() - t)
    return statistics.median(times) * 1000


rows = [
    ("a static program that does nothing", ["./nothing"], None),
    ("zeptool convert p.pcx p.blk", [zeptool, "convert", "p.pcx", "d.blk"], None),
    ("pcxtoppm p.pcx", ["/usr/bin/pcxtoppm", "p.pcx"], "d.ppm"),
    ("zeptool convert p.bmp p.blk", [zeptool, "convert", "p.bmp", "e.blk"], None),
    ("bmptopnm p.bmp", ["/usr/bin/bmptopnm", "p.bmp"], "e.ppm"),
]
print(f"whole processes, median of {runs}, 320x200 pictures, in {work}")
floor = None
for name, cmd, out in rows:
    ms = median_ms(cmd, out)
    floor = floor or ms
    print(f"{name:38s} {ms:6.2f} ms   {ms - floor:5.2f} ms above the floor")
for f in os.listdir(work):
    os.unlink(os.path.join(work, f))
os.rmdir(work)
