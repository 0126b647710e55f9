#!/usr/bin/env python3
# A peer for the whole-run benchmark: prints the CRC-32 of every file under
# each argument, read in 256 KiB blocks through zlib.crc32.
import os
import sys
import zlib


def crc_of(path):
    crc = 0
    with open(path, "rb", buffering=0) as f:
        while block := f.read(256 * 1024):
            crc = zlib.crc32(block, crc)
    return crc


def walk(path, out):
    if os.path.isdir(path):
        for entry in os.scandir(path):
            if entry.is_dir(follow_symlinks=False):
                walk(entry.path, out)
            elif entry.is_file():
                out.append("%08x %s\n" % (crc_of(entry.path), entry.path))
    else:
        out.append("%08x %s\n" % (crc_of(path), path))


lines = []
for argument in sys.argv[1:]:
    walk(argument, lines)
sys.stdout.write("".join(lines))
