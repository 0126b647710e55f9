#!/usr/bin/env bash
# What --progress costs a run over many tiny files (bench/make_data.py's
# tiny/, 1,000,000 files of 1 to 64 bytes): verlix with standard error on a
# terminal, where it draws the status line and counts the files ahead on a
# thread of its own, against the same run with standard error on no
# terminal, where it does neither. Warm cache; medians of hyperfine.
# Usage: bench/progress.sh VERLIX TREE [RUNS]   (needs hyperfine and script from util-linux)
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 VERLIX TREE [RUNS]" >&2
  exit 2
fi
verlix=$(realpath "$1")
tree=$(realpath "$2")
runs=${3:-10}
echo "== $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) cores; load $(cut -d' ' -f1 /proc/loadavg)"
"$verlix" "$tree/" >/dev/null
hyperfine -N --warmup 1 --runs "$runs" --style basic \
  "script -qec '$verlix --progress $tree/ > /dev/null' /dev/null" \
  "script -qec '$verlix --progress $tree/ > /dev/null 2> /dev/null' /dev/null"
