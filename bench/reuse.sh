#!/usr/bin/env bash
# Benchmarks --reuse by hand (not part of CI): re-listing an unchanged tree
# against a full listing at the same thread count, with hyperfine, and the
# ratio of the medians beside its target (never slower; 0.7 on 20,000 small
# files warm, 0.3 on large files warm, 0.2 with the bytes not cached): 20,000
# files of 1 to 16 KiB, 16 of 64 MiB, 100,000 of 16 KiB and the same with 1%
# of them rewritten; then the peak memory of holding an old listing of
# 1,000,000 lines.
# Usage: bench/reuse.sh DATA_FOLDER [VERLIX [THREADS [FILE_SIZE]]]
#   (the folder needs 100,000 x FILE_SIZE bytes, 16 KiB by default, and 1.2 GB: 2.8 GB)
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

# The files' bytes out of the page cache (their metadata stays): vmtouch
# where installed, else each file's pages dropped with posix_fadvise.
evict() {
  if command -v vmtouch >/dev/null; then
    echo "vmtouch -qe $1"
  else
    echo "python3 -c 'import os, sys
for folder, _, names in os.walk(sys.argv[1]):
    for name in names:
        fd = os.open(os.path.join(folder, name), os.O_RDONLY)
        os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
        os.close(fd)' $1"
  fi
}

# Times the full JSON listing of TREE against --reuse of OLD, warm or with
# the bytes evicted before each run; prints the ratio beside its target.
compare() {
  local name=$1 tree=$2 old=$3 target=$4 cold=${5:-}
  local options=(--warmup 2 --runs "$runs")
  [ -n "$cold" ] && options=(--runs 5 --prepare "$(evict "$tree")")
  hyperfine "${options[@]}" -N --export-json "$data/reuse-$name.json" \
    -n "full listing" "$verlix --threads $threads --format jsonl $tree/" \
    -n "reuse" "$verlix --threads $threads --reuse $old --format jsonl $tree/" >/dev/null
  python3 - "$data/reuse-$name.json" "$name" "$target" <<'PY'
import json, sys
full, reuse = (r["median"] for r in json.load(open(sys.argv[1]))["results"])
ratio, target = reuse / full, float(sys.argv[3])
print(f"{sys.argv[2]:36s} full {full * 1000:8.1f} ms, --reuse {reuse * 1000:8.1f} ms (medians), "
      f"ratio {ratio:.2f} (target <= {target}) {'ok' if ratio <= target else 'MISSED'}")
PY
}

# 20,000 files of 1 to 16 KiB in 20 folders, and 16 files of 64 MiB.
if [ ! -f "$data/reuse-small/.made" ]; then
  python3 - "$data/reuse-small" "$data/reuse-large" <<'PY'
import os, random, sys
random.seed(1)
for d in range(20):
    os.makedirs(f"{sys.argv[1]}/d{d:02d}", exist_ok=True)
    for f in range(1000):
        with open(f"{sys.argv[1]}/d{d:02d}/f{f:04d}.bin", "wb") as out:
            out.write(os.urandom(random.randint(1024, 16384)))
os.makedirs(sys.argv[2], exist_ok=True)
for f in range(16):
    with open(f"{sys.argv[2]}/large{f:02d}.bin", "wb") as out:
        for _ in range(64):
            out.write(os.urandom(1 << 20))
PY
  touch "$data/reuse-small/.made"
fi
for name in small large; do
  "$verlix" --threads "$threads" --format jsonl "$data/reuse-$name/" > "$data/reuse-$name.jsonl"
done
"$verlix" --threads "$threads" --format jsonl "$tree/" > "$data/unchanged.jsonl"

compare "20,000 small files, warm" "$data/reuse-small" "$data/reuse-small.jsonl" 0.7
compare "16 files of 64 MiB, warm" "$data/reuse-large" "$data/reuse-large.jsonl" 0.3
compare "100,000 files, warm" "$tree" "$data/unchanged.jsonl" 1.0
compare "20,000 small files, bytes not cached" "$data/reuse-small" "$data/reuse-small.jsonl" 0.2 cold
compare "100,000 files, bytes not cached" "$tree" "$data/unchanged.jsonl" 0.2 cold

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
compare "100,000 files, 1% changed, warm" "$tree" "$data/unchanged.jsonl" 1.0
compare "100,000 files, 1% changed, not cached" "$tree" "$data/unchanged.jsonl" 0.2 cold
# The next run starts from an unchanged tree again.
rm -f "$tree/.made-$file_size"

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
