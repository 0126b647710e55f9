#!/usr/bin/env bash
# Benchmarks --reuse by hand (not part of CI): re-listing an unchanged tree
# of 100,000 files, and one where 1% of them were rewritten, against a full
# listing at the same thread count, with hyperfine: warm, and with the
# files' bytes evicted before each run where vmtouch is installed; then the
# peak memory of holding an old listing of 1,000,000 lines.
# Usage: bench/reuse.sh DATA_FOLDER [VERLIX [THREADS [FILE_SIZE]]]
#   (the folder needs 100,000 x FILE_SIZE bytes, 16 KiB by default: 1.6 GB)
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: $0 DATA_FOLDER [VERLIX [THREADS [FILE_SIZE]]]" >&2
  exit 2
fi
data=$(realpath -m "$1")
repo=$(cd "$(dirname "$0")/.." && pwd)
verlix=$(realpath "${2:-$repo/build/verlix}")
threads=${3:-8}
file_size=${4:-16384}
runs=${RUNS:-10}
tree="$data/reuse-tree"

echo "CPU: $(lscpu | sed -n 's/^Model name: *//p' | head -1), $(nproc) cores; --threads $threads; files of $file_size bytes"

# 100 directories of 1,000 files, each of its own bytes.
if [ ! -f "$tree/.made-$file_size" ]; then
  rm -rf "$tree"
  python3 - "$tree" "$file_size" <<'PY'
import os, sys
root, size = sys.argv[1], int(sys.argv[2])
for d in range(100):
    folder = os.path.join(root, "d%03d" % d)
    os.makedirs(folder)
    for f in range(1000):
        with open(os.path.join(folder, "f%04d.bin" % f), "wb") as out:
            out.write((("%d/%d " % (d, f)) * (size // 8 + 1)).encode()[:size])
PY
  touch "$tree/.made-$file_size"
fi

"$verlix" --threads "$threads" --format jsonl "$tree/" > "$data/unchanged.jsonl"
hyperfine --warmup 2 --runs "$runs" -N \
  -n "full listing" "$verlix --threads $threads --format jsonl $tree/" \
  -n "reuse, unchanged" "$verlix --threads $threads --reuse $data/unchanged.jsonl --format jsonl $tree/" \
  --export-json "$data/reuse-unchanged.json"

# The files' bytes out of the page cache before each run (their metadata
# stays): what a re-listing of a tree not read lately costs.
if command -v vmtouch >/dev/null; then
  hyperfine --runs 5 -N --prepare "vmtouch -qe $tree" \
    -n "full listing, bytes not cached" "$verlix --threads $threads --format jsonl $tree/" \
    -n "reuse, unchanged, bytes not cached" "$verlix --threads $threads --reuse $data/unchanged.jsonl --format jsonl $tree/" \
    --export-json "$data/reuse-cold.json"
fi

# 1% of the files rewritten with other bytes of the same size: size kept, times moved.
python3 - "$tree" <<'PY'
import os, sys
root = sys.argv[1]
for d in range(100):
    for f in range(0, 1000, 100):
        path = os.path.join(root, "d%03d" % d, "f%04d.bin" % f)
        with open(path, "r+b") as out:
            out.write(b"changed!")
PY
hyperfine --warmup 2 --runs "$runs" -N \
  -n "full listing" "$verlix --threads $threads --format jsonl $tree/" \
  -n "reuse, 1% changed" "$verlix --threads $threads --reuse $data/unchanged.jsonl --format jsonl $tree/" \
  --export-json "$data/reuse-changed.json"
if command -v vmtouch >/dev/null; then
  hyperfine --runs 5 -N --prepare "vmtouch -qe $tree" \
    -n "full listing, bytes not cached" "$verlix --threads $threads --format jsonl $tree/" \
    -n "reuse, 1% changed, bytes not cached" "$verlix --threads $threads --reuse $data/unchanged.jsonl --format jsonl $tree/" \
    --export-json "$data/reuse-changed-cold.json"
fi
# The next run starts from an unchanged tree again.
rm -f "$tree/.made-$file_size"

python3 - "$data" <<'PY'
import json, sys
import os
for name in ("unchanged", "cold", "changed", "changed-cold"):
    if not os.path.exists(f"{sys.argv[1]}/reuse-{name}.json"):
        continue
    results = json.load(open(f"{sys.argv[1]}/reuse-{name}.json"))["results"]
    full, reuse = (r["mean"] for r in results)
    print(f"{name}: full {full * 1000:.1f} ms, --reuse {reuse * 1000:.1f} ms, ratio {reuse / full:.3f}")
PY

# Memory: an old listing of 1,000,000 lines of paths like the tree's, held
# while a small directory is listed, against the same listing without it.
python3 - "$data/million.jsonl" <<'PY'
import sys
with open(sys.argv[1], "w") as out:
    for n in range(1000000):
        out.write('{"path": "/data/projects/archive/d%04d/f%06d.bin", "size": 16384, "crc32": "%08x", '
                  '"mtime": "2026-12-24T09:30:01.123456789Z", "ctime": "2026-12-24T09:30:01.123456789Z"}\n'
                  % (n // 1000, n, n))
PY
small="$data/reuse-tree/d000/"
peak() { /usr/bin/time -v "$@" 2>&1 >/dev/null | sed -n 's/.*Maximum resident set size (kbytes): //p'; }
seconds() { /usr/bin/time -f %e "$@" 2>&1 >/dev/null | tail -1; }
echo "peak RSS, listing 1,000 files: $(peak "$verlix" --threads "$threads" "$small") KiB;" \
  "with --reuse of 1,000,000 lines ($(du -m "$data/million.jsonl" | cut -f1) MB):" \
  "$(peak "$verlix" --threads "$threads" --reuse "$data/million.jsonl" "$small") KiB," \
  "$(seconds "$verlix" --threads "$threads" --reuse "$data/million.jsonl" "$small") s"
echo "peak RSS, listing the 100,000-file tree: $(peak "$verlix" --threads "$threads" "$tree/") KiB, sorted (-s):" \
  "$(peak "$verlix" --threads "$threads" -s "$tree/") KiB"
