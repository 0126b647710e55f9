#!/usr/bin/env bash
# Times a listing of 3,000 files with 100,000 plain names in --exclude-from
# (300 of them name files of the tree), against the same listing without
# exclusions. By hand, not in CI; warm cache.
# Usage: bench/many_exclusions.sh [RUNS [EARLIER_VERLIX]]
# EARLIER_VERLIX, another build of verlix, is timed beside this one.
set -euo pipefail
runs=${1:-5}
earlier=${2:-}
repo=$(cd "$(dirname "$0")/.." && pwd)
build="$repo/build-bench"
command -v hyperfine >/dev/null || { apt-get update -qq && apt-get install -y -qq hyperfine >/dev/null; }

cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target verlix >/dev/null

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
python3 - "$scratch" <<'PY'
import os, sys
root = sys.argv[1]
for d in range(30):
    os.makedirs(f"{root}/tree/dir{d}")
    for f in range(100):
        with open(f"{root}/tree/dir{d}/file-{d * 100 + f}.dat", "w") as out:
            out.write("x" * f)
with open(f"{root}/names", "w") as out:
    for i in range(100000):
        # Every tenth file of the tree, then names that match nothing.
        out.write(f"file-{i * 10}.dat\n" if i < 300 else f"name-{i}.dat\n")
PY

echo "== $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) cores"
commands=(-n "verlix, no exclusions" "$build/verlix $scratch/tree/"
          -n "verlix --exclude-from (100,000 names)" "$build/verlix --exclude-from $scratch/names $scratch/tree/")
if [ -n "$earlier" ]; then
  commands+=(-n "earlier verlix --exclude-from (100,000 names)" "$earlier --exclude-from $scratch/names $scratch/tree/")
fi
hyperfine --warmup 1 --runs "$runs" -N "${commands[@]}"
