#!/usr/bin/env bash
# Times --compare of a tree and its copy against the recipe it replaces (two
# sorted listings and diff), and --check of a listing against making the
# listing again, every verlix run with the same thread count. By hand, not in
# CI; warm cache.
# Usage: bench/compare_check.sh DATA_FOLDER [RUNS] [THREADS]
#   (uses DATA_FOLDER/tree, made by make_data.py; THREADS is passed as
#   --threads, default: as many as verlix picks, which is one where the
#   disk says it is rotational, as virtual disks often do)
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: $0 DATA_FOLDER [RUNS] [THREADS]" >&2
  exit 2
fi
data=$(realpath -m "$1")
runs=${2:-10}
threads=${3:-}
repo=$(cd "$(dirname "$0")/.." && pwd)
build="$repo/build-bench"
command -v hyperfine >/dev/null || { apt-get update -qq && apt-get install -y -qq hyperfine >/dev/null; }

cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target verlix >/dev/null
verlix="$build/verlix${threads:+ --threads $threads}"  # as hyperfine splits it
echo "verlix threads: ${threads:-its default}; $(nproc) processors"

mkdir -p "$data"
[ -d "$data/tree" ] || python3 "$repo/bench/make_data.py" "$data"
[ -d "$data/tree-copy" ] || cp -a "$data/tree" "$data/tree-copy"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
$verlix -s "$data/tree" > "$scratch/sorted.lst"
$verlix "$data/tree" > "$scratch/unsorted.lst"

hyperfine --warmup 2 --runs "$runs" -N --export-markdown "$scratch/compare.md" \
  -n "verlix --compare" "$verlix --compare $data/tree $data/tree-copy" \
  -n "verlix -s A; verlix -s B; diff" \
  "bash -c '$verlix -s $data/tree > $scratch/a; $verlix -s $data/tree-copy > $scratch/b; diff $scratch/a $scratch/b > /dev/null || true'"
hyperfine --warmup 2 --runs "$runs" -N --export-markdown "$scratch/check.md" \
  -n "verlix --check (sorted listing)" "$verlix --check $scratch/sorted.lst" \
  -n "verlix --check (unsorted listing)" "$verlix --check $scratch/unsorted.lst" \
  -n "verlix -s (the listing again)" "$verlix -s $data/tree" \
  -n "verlix (the listing again)" "$verlix $data/tree"
cat "$scratch/compare.md" "$scratch/check.md"
