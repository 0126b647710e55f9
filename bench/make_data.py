#!/usr/bin/env python3
# Builds the whole-run benchmark data in the folder given: a 2 GiB random file,
# 100,000 files of 0 to 16 KiB in 1,000 directories, 1,000,000 files of 1 to
# 64 bytes in 1,000 directories, 512 MiB of text with LF and with CR LF line
# ends, and a sparse file of 1 TiB holding 4 MiB of data in four runs, with a
# plain 4 MiB file of the same data. With "compare" after the folder, the pairs of trees for
# --compare instead: 20,000 files of 0 to 16 KiB in 200 directories, four
# files of 256 MiB, and a copy of each. Files already there are kept.
import os
import random
import shutil
import sys

root = sys.argv[1]
rng = random.Random(1)


def small_files(tree, directories):
    """Files of 0 to 16 KiB, 100 in each directory, ten directories to a parent."""
    if os.path.exists(tree):
        return
    pool = rng.randbytes(1 << 20)
    for d in range(directories):
        directory = os.path.join(tree + ".part", "d%02d" % (d // (directories // 10)), "d%03d" % d)
        os.makedirs(directory)
        for f in range(100):
            size = rng.randint(0, 16384)
            start = rng.randint(0, len(pool) - size)
            with open(os.path.join(directory, "f%03d.dat" % f), "wb") as out:
                out.write(pool[start:start + size])
    os.rename(tree + ".part", tree)


if sys.argv[2:] == ["compare"]:
    small_files(os.path.join(root, "small"), 200)
    large = os.path.join(root, "large")
    if not os.path.exists(large):
        os.makedirs(large + ".part")
        for i in range(4):
            with open(os.path.join(large + ".part", "big%d.bin" % i), "wb") as out:
                for _ in range(256):
                    out.write(rng.randbytes(1 << 20))
        os.rename(large + ".part", large)
    for tree in ("small", "large"):
        copy = os.path.join(root, tree + "-copy")
        if not os.path.exists(copy):
            shutil.copytree(os.path.join(root, tree), copy + ".part")
            os.rename(copy + ".part", copy)
    sys.exit(0)

big = os.path.join(root, "big.bin")
if not os.path.exists(big):
    with open(big + ".part", "wb") as out:
        for _ in range(2048):
            out.write(rng.randbytes(1 << 20))
    os.rename(big + ".part", big)

small_files(os.path.join(root, "tree"), 1000)

tiny = os.path.join(root, "tiny")
if not os.path.exists(tiny):
    os.makedirs(tiny + ".part")
    for d in range(1000):
        directory = os.path.join(tiny + ".part", "t%03d" % d)
        os.makedirs(directory)
        for f in range(1000):
            with open(os.path.join(directory, "Tiny%03d.txt" % f), "wb") as out:
                out.write(rng.randbytes(rng.randint(1, 64)))
    os.rename(tiny + ".part", tiny)

text_lf = os.path.join(root, "text_lf.txt")
text_crlf = os.path.join(root, "text_crlf.txt")
if not os.path.exists(text_crlf):
    words = ["".join(rng.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(1, 9))) for _ in range(5000)]
    lines = []
    size = 0
    while size < 8 << 20:
        line = " ".join(rng.choice(words) for _ in range(rng.randint(0, 14)))
        lines.append(line)
        size += len(line) + 1
    chunk = ("\n".join(lines) + "\n").encode()
    repeat = (512 << 20) // len(chunk) + 1
    with open(text_lf, "wb") as out:
        for _ in range(repeat):
            out.write(chunk)
        out.truncate(512 << 20)
    with open(text_lf, "rb") as source, open(text_crlf, "wb") as out:
        while block := source.read(1 << 20):
            out.write(block.replace(b"\n", b"\r\n"))

sparse = os.path.join(root, "sparse.bin")
dense = os.path.join(root, "sparse-data.bin")
if not os.path.exists(sparse):
    runs = [rng.randbytes(1 << 20) for _ in range(4)]
    with open(dense, "wb") as out:
        out.write(b"".join(runs))
    with open(sparse + ".part", "wb") as out:
        for i, run in enumerate(runs):
            out.seek(i * (1 << 38) + 12345)
            out.write(run)
        out.truncate(1 << 40)
    os.rename(sparse + ".part", sparse)
