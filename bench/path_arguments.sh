#!/usr/bin/env bash
# Times many path arguments in one folder, as the shell's expansion of *.txt
# gives them, against listing the folder itself, with hyperfine: N and 2N
# arguments (doubling N must at most double the time; 2N arguments must cost
# at most 5x the folder's listing plus 0.1 s), and 3,000 copies of one
# argument with 8 threads against one (no dearer). By hand, not in CI; warm.
# Usage: bench/path_arguments.sh [VERLIX [N [RUNS]]]
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
verlix=$(realpath "${1:-$repo/build/verlix}")
n=${2:-3000}
runs=${3:-10}
command -v hyperfine >/dev/null || { apt-get update -qq && apt-get install -y -qq hyperfine >/dev/null; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
python3 - "$scratch" "$n" <<'PY'
import os, sys
root, n = sys.argv[1], int(sys.argv[2])
for count in (n, 2 * n):
    folder = f"{root}/f{count}"
    os.makedirs(folder)
    for i in range(count):
        with open(f"{folder}/name-{i:06d}.txt", "w") as out:
            out.write("x" * (i % 100 + 1))
PY
# A command line this long is past what one argument of hyperfine's may
# hold, so each command is a script that execs verlix; every case pays the
# same start of sh.
arguments() { printf "$scratch/f$1/name-%06d.txt " $(seq 0 $(($1 - 1))); }
script() {
  local name=$1
  shift
  echo "exec $verlix $*" > "$scratch/$name.sh"
  echo "$scratch/$name.sh"
}
copies=$(printf "$scratch/f$n/name-000042.txt %.0s" $(seq 3000))

echo "== $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) cores; N = $n"
hyperfine --warmup 2 --runs "$runs" -N --export-json "$scratch/times.json" \
  -n "folder of 2N" "sh $(script folder --threads 1 "$scratch/f$((2 * n))/")" \
  -n "N arguments, 1 thread" "sh $(script n --threads 1 "$(arguments "$n")")" \
  -n "2N arguments, 1 thread" "sh $(script 2n --threads 1 "$(arguments $((2 * n)))")" \
  -n "2N arguments, default threads" "sh $(script 2n-default "$(arguments $((2 * n)))")" \
  -n "3000 copies, 1 thread" "sh $(script copies-1 --threads 1 "$copies")" \
  -n "3000 copies, 8 threads" "sh $(script copies-8 --threads 8 "$copies")" >/dev/null

python3 - "$scratch/times.json" <<'PY'
import json, sys
t = {r["command"]: r["median"] for r in json.load(open(sys.argv[1]))["results"]}
for name, value in t.items():
    print(f"{name:32s} {value * 1000:8.1f} ms (median)")
def verdict(ok):
    return "ok" if ok else "MISSED"
doubling = t["2N arguments, 1 thread"] / t["N arguments, 1 thread"]
print(f"2N / N arguments:                {doubling:.2f} (target <= 2) {verdict(doubling <= 2)}")
bound = 5 * t["folder of 2N"] + 0.1
print(f"2N arguments / (5 x folder + 0.1 s): {t['2N arguments, 1 thread'] / bound:.2f} (target <= 1) "
      f"{verdict(t['2N arguments, 1 thread'] <= bound)}; default threads: {t['2N arguments, default threads'] / bound:.2f} "
      f"{verdict(t['2N arguments, default threads'] <= bound)}")
threads = t["3000 copies, 8 threads"] / t["3000 copies, 1 thread"]
print(f"3000 copies, 8 threads / 1:      {threads:.2f} (target <= 1) {verdict(threads <= 1)}")
PY
