#!/usr/bin/env bash
# Times --compare of a tree and its copy against what it stands in for, two
# sorted listings and diff, with verlix's default thread count, one thread
# and eight, on 20,000 small files and on four files of 256 MiB; beside an
# earlier build's --compare when one is given. By hand, not in CI; warm cache.
# Prints the CPU and core count and one table of medians and minimums, each
# --compare as a ratio of medians to the listings and diff with the same
# thread count. The commands
# take turns in rounds of five runs each, so a load that comes and goes on a
# shared machine falls on all of them alike.
# Usage: bench/compare_trees.sh DATA_FOLDER [RUNS [EARLIER_VERLIX]]
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: $0 DATA_FOLDER [RUNS [EARLIER_VERLIX]]" >&2
  exit 2
fi
data=$(realpath -m "$1")
runs=${2:-30}
earlier=${3:+$(realpath "$3")}
repo=$(cd "$(dirname "$0")/.." && pwd)
build="$repo/build-bench"
command -v hyperfine >/dev/null || { apt-get update -qq && apt-get install -y -qq hyperfine >/dev/null; }

cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target verlix >/dev/null
verlix="$build/verlix"

mkdir -p "$data"
python3 "$repo/bench/make_data.py" "$data" compare

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
lscpu | sed -n 's/^Model name: *//p' | head -1 | sed 's/^/CPU: /'
echo "processors: $(nproc); runs: $runs; warm cache"
echo
echo "| tree | threads | --compare (min) | listings + diff (min) | ratio |${earlier:+ earlier --compare (min) | earlier ratio |}"
echo "|---|---|---|---|---|${earlier:+---|---|}"
for tree in small large; do
  for threads in "" 1 8; do
    option=${threads:+--threads $threads}
    commands=(-n new "$verlix $option --compare $data/$tree $data/$tree-copy"
              -n listings "bash -c '$verlix $option -s $data/$tree > $scratch/a; $verlix $option -s $data/$tree-copy > $scratch/b; diff $scratch/a $scratch/b > /dev/null || true'")
    [ -n "$earlier" ] && commands+=(-n earlier "$earlier $option --compare $data/$tree $data/$tree-copy")
    for ((round = 0; round < (runs + 4) / 5; ++round)); do
      hyperfine -N --warmup 1 --runs 5 --export-json "$scratch/round$round.json" "${commands[@]}" >/dev/null 2>&1
    done
    python3 - "$scratch" "$tree" "${threads:-default}" <<'EOF'
import glob, json, statistics, sys
times = {}
for path in glob.glob(sys.argv[1] + "/round*.json"):
    for result in json.load(open(path))["results"]:
        times.setdefault(result["command"], []).extend(result["times"])
results = {command: statistics.median(values) for command, values in times.items()}
least = {command: min(values) for command, values in times.items()}
new, listings = results["new"], results["listings"]
shown = lambda command: f"{results[command] * 1000:.0f} ms ({least[command] * 1000:.0f})"
row = f"| {sys.argv[2]} | {sys.argv[3]} | {shown('new')} | {shown('listings')} | {new / listings:.2f} |"
if "earlier" in results:
    row += f" {shown('earlier')} | {results['earlier'] / listings:.2f} |"
print(row)
EOF
    rm -f "$scratch"/round*.json
  done
done
