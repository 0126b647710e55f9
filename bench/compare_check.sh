#!/usr/bin/env bash
# Times --compare of a tree and its copy against the recipe it replaces (two
# sorted listings and diff), and --check of a listing against making the
# listing again. By hand, not in CI; warm cache.
# Usage: bench/compare_check.sh DATA_FOLDER [RUNS]   (uses DATA_FOLDER/tree, made by make_data.py)
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: $0 DATA_FOLDER [RUNS]" >&2
  exit 2
fi
data=$(realpath -m "$1")
runs=${2:-10}
repo=$(cd "$(dirname "$0")/.." && pwd)
build="$repo/build-bench"
command -v hyperfine >/dev/null || { apt-get update -qq && apt-get install -y -qq hyperfine >/dev/null; }

cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target verlix >/dev/null
verlix="$build/verlix"

mkdir -p "$data"
[ -d "$data/tree" ] || python3 "$repo/bench/make_data.py" "$data"
[ -d "$data/tree-copy" ] || cp -a "$data/tree" "$data/tree-copy"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$verlix" -s "$data/tree" > "$scratch/sorted.lst"
"$verlix" "$data/tree" > "$scratch/unsorted.lst"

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
