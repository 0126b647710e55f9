#!/usr/bin/env bash
# Benchmarks verlix by hand (not part of CI): the CRC-32 kernels against zlib
# and libdeflate, then whole runs of the listing, -s, -a, --check and
# --compare, warm and cold, against read-only baselines and peer tools.
# Usage: bench/run.sh DATA_FOLDER [RUNS [EARLIER_VERLIX]]   (the folder needs about 9 GiB)
# EARLIER_VERLIX, another build of verlix, is timed beside this one.
# LIBDEFLATE_SOURCE, a checkout of libdeflate, is built and benchmarked in
# place of the system's libdeflate (Debian 12's is 1.14, with no VPCLMULQDQ).
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: $0 DATA_FOLDER [RUNS [EARLIER_VERLIX]]" >&2
  exit 2
fi
data=$(realpath -m "$1")
runs=${2:-10}
repo=$(cd "$(dirname "$0")/.." && pwd)
build="$repo/build-bench"
jobs="${VERLIX_JOBS:-$(nproc)}"

missing=()
command -v rhash >/dev/null || missing+=(rhash)
command -v cksfv >/dev/null || missing+=(cksfv)
command -v 7zz >/dev/null || missing+=(7zip)
command -v hyperfine >/dev/null || missing+=(hyperfine)
command -v vmtouch >/dev/null || missing+=(vmtouch)
[ -x /usr/bin/time ] || missing+=(time)
[ -e /usr/include/libdeflate.h ] || missing+=(libdeflate-dev)
[ -e /usr/include/zlib.h ] || missing+=(zlib1g-dev)
[ -e /usr/include/benchmark/benchmark.h ] || missing+=(libbenchmark-dev)
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi

libdeflate=()
if [ -n "${LIBDEFLATE_SOURCE:-}" ]; then
  cmake -S "$LIBDEFLATE_SOURCE" -B "$build/libdeflate" -DCMAKE_BUILD_TYPE=Release -DLIBDEFLATE_BUILD_SHARED_LIB=OFF \
    -DLIBDEFLATE_BUILD_GZIP=OFF >/dev/null
  cmake --build "$build/libdeflate" -j "$jobs" >/dev/null
  libdeflate=(-DVERLIX_LIBDEFLATE="$build/libdeflate/libdeflate.a" -DVERLIX_LIBDEFLATE_INCLUDE="$LIBDEFLATE_SOURCE")
fi
cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DVERLIX_BENCHMARKS=ON \
  "${libdeflate[@]}" >/dev/null
cmake --build "$build" -j "$jobs" --target verlix verlix_read_baseline verlix_crc32_bench >/dev/null

mkdir -p "$data"
python3 "$repo/bench/make_data.py" "$data"
# --compare reads a tree and its copy.
[ -d "$data/tree-copy" ] || cp -a "$data/tree" "$data/tree-copy"
# Warm cache: every figure is for files the page cache already holds.
"$build/bench/verlix_read_baseline" "$data" >/dev/null

echo "== $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) cores; the data on" \
  "$(df --output=source "$data" | tail -1)"
echo "== CRC-32 kernels in GB/s, and the combine in ns a call (medians of 5)"
"$build/bench/verlix_crc32_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_min_time=0.2 --benchmark_format=json 2>/dev/null | python3 -c '
import json, sys
rows = {}
for b in json.load(sys.stdin)["benchmarks"]:
    if b.get("aggregate_name") == "median":
        name, size = b["run_name"].rsplit("/", 1)
        figure = b["bytes_per_second"] / 1e9 if "bytes_per_second" in b else b["real_time"]
        rows.setdefault(name, {})[int(size)] = figure
sizes = sorted({s for r in rows.values() for s in r})
def label(s):
    if s & (s - 1):
        return "%d" % s
    return "%d B" % s if s < 1024 else ("%d KiB" % (s >> 10) if s < 1 << 20 else "%d MiB" % (s >> 20))
print("%-22s" % "kernel" + "".join("%10s" % label(s) for s in sizes))
for name, r in rows.items():
    print("%-22s" % name + "".join("%10.2f" % r[s] if s in r else "%10s" % "-" for s in sizes))
'
echo
echo "== Whole runs, medians of $runs; cold: the group's files dropped from the page cache before each run"
python3 "$repo/bench/whole_run.py" "$build" "$data" "$runs" ${3:+"$3"}
