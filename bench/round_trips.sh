#!/usr/bin/env bash
# Benchmarks verlix by hand (not part of CI) where every call is a round
# trip: 2,000 files of up to 8 KiB in 25 folders, served by the slow FUSE
# file system of tests/slowfs with no types in its directory entries, at
# 0.2, 1 and 5 ms a call. For each delay, with hyperfine: the default run,
# --threads 1, 8, 32 and 64, and an unordered walk+read on 64 threads, the
# baseline that each median is quoted as a ratio to.
# Usage: bench/round_trips.sh DATA_FOLDER [RUNS [EARLIER_VERLIX]]
# EARLIER_VERLIX, another build of verlix, has its default run timed beside.
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: $0 DATA_FOLDER [RUNS [EARLIER_VERLIX]]" >&2
  exit 2
fi
data=$(realpath -m "$1")
runs=${2:-5}
earlier=${3:+$(realpath "$3")}
repo=$(cd "$(dirname "$0")/.." && pwd)
build="$repo/build-bench"

missing=()
command -v hyperfine >/dev/null || missing+=(hyperfine)
command -v fusermount3 >/dev/null || missing+=(fuse3)
pkg-config --exists fuse3 2>/dev/null || missing+=(libfuse3-dev pkg-config)
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi
cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DVERLIX_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j "${VERLIX_JOBS:-4}" --target verlix verlix_slowfs verlix_parallel_read_baseline >/dev/null
verlix="$build/verlix"
baseline="$build/bench/verlix_parallel_read_baseline"

tree="$data/round-trip-tree"
if [ ! -f "$data/.round-trip-tree-made" ]; then
  rm -rf "$tree"
  python3 - "$tree" <<'PY'
import os, random, sys
random.seed(29)
for folder in range(25):
    os.makedirs(os.path.join(sys.argv[1], "folder%02d" % folder))
    for number in range(80):
        with open(os.path.join(sys.argv[1], "folder%02d" % folder, "file%03d.bin" % number), "wb") as out:
            out.write(random.randbytes(random.randrange(0, 8193)))
PY
  touch "$data/.round-trip-tree-made"
fi

mount="$data/round-trip-mount"
mkdir -p "$mount"
cleanup() { fusermount3 -u "$mount" 2>/dev/null || true; }
trap cleanup EXIT

echo "== $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) cores;" \
  "2,000 files of up to 8 KiB in 25 folders, no types listed; medians of $runs runs (of 2 for --threads 1)"
printf '%-8s %-34s %10s %10s\n' "per call" "run" "median s" "× baseline"
for delay in 200 1000 5000; do
  cleanup
  "$build/tests/slowfs/verlix_slowfs" "$tree" "$mount" --delay-us="$delay" --no-types
  for _ in $(seq 1 50); do mountpoint -q "$mount" && break; sleep 0.1; done
  out="$data/round-trips-$delay"
  commands=(-n "unordered walk+read, 64 threads" "$baseline 64 $mount"
            -n "verlix, default" "$verlix $mount/"
            -n "verlix --threads 8" "$verlix --threads 8 $mount/"
            -n "verlix --threads 32" "$verlix --threads 32 $mount/"
            -n "verlix --threads 64" "$verlix --threads 64 $mount/")
  [ -n "$earlier" ] && commands+=(-n "earlier verlix, default" "$earlier $mount/")
  hyperfine -N --warmup 1 --runs "$runs" --export-json "$out.json" "${commands[@]}" >/dev/null
  hyperfine -N --runs 2 --export-json "$out-one.json" -n "verlix --threads 1" "$verlix --threads 1 $mount/" >/dev/null
  python3 - "$delay" "$out.json" "$out-one.json" <<'PY'
import json, sys
results = [r for path in sys.argv[2:] for r in json.load(open(path))["results"]]
base = results[0]["median"]
for r in results:
    print("%-8s %-34s %10.3f %10.2f" % ("%g ms" % (int(sys.argv[1]) / 1000), r["command"], r["median"], r["median"] / base))
PY
done
