#!/usr/bin/python3
"""Pillow's in-process PCX decode and encode on the pictures the codec
benchmarks use, for comparison with BM_decode/PCX and BM_encode/PCX.

    build-bench/bench/zep_bench --write-pictures=DIR
    /usr/bin/python3 bench/pillow_pcx.py DIR

Decode is Image.open on the file's bytes in memory plus load(); encode is
save() of the loaded picture into memory.  Each figure is the median of
runs gathered for at least half a second; pixels per second."""
import io
import statistics
import sys
import time

from PIL import Image


def median_seconds(fn):
    times = []
    start = time.perf_counter()
    while len(times) < 5 or time.perf_counter() - start < 0.5:
        t = time.perf_counter()
        fn()
        times.append(time.perf_counter() - t)
    return statistics.median(times)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    print(f"Pillow {Image.__version__}, in-process PCX, median per call")
    for size in ["art-320x200", "art-2048x2048", "art-4096x4096", "bands-320x200", "bands-4096x4096"]:
        data = open(f"{folder}/{size}.pcx", "rb").read()

        def decode():
            im = Image.open(io.BytesIO(data))
            im.load()
            return im

        picture = decode()
        pixels = picture.size[0] * picture.size[1]

        def encode():
            out = io.BytesIO()
            picture.save(out, "PCX")

        for what, fn in [("decode", decode), ("encode", encode)]:
            s = median_seconds(fn)
            print(f"Pillow {what} PCX {size}: {s * 1e6:10.1f} us  {pixels / s / 1e9:6.3f} Gpixel/s", flush=True)


if __name__ == "__main__":
    main()
