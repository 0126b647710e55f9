#!/usr/bin/env bash
# Byte-identical outputs: runs every command line of cases.txt with the given
# verlix on a fixture tree of fixed contents and times, at 1 and at 8
# threads, and compares its standard output, standard error and status with
# expected/NAME, written once by --regenerate from a build known to be right.
#   bash tests/e2e/golden/run.sh VERLIX            compare
#   bash tests/e2e/golden/run.sh VERLIX --regenerate
# Regenerate only from a build whose outputs are known right (the commit
# before a refactoring, or after a change of output that is meant), and read
# the diff of expected/ before committing it.
# The tree lies at one fixed path on tmpfs, so that the absolute paths of
# listings and the CRCs of shard lines that cover them are the same on every
# machine, and so is the order in which the unsorted walk meets the entries
# (tmpfs gives the newest first); a lock keeps two runs from sharing it. A JSON listing's ctime can't be set:
# it is the one field written as @CTIME@.
# GOLDEN_LEAVE_OUT=PREFIX leaves out the cases whose names begin with PREFIX.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
verlix="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
regenerate=false
[ "${2:-}" = --regenerate ] && regenerate=true
base=/dev/shm/verlix-golden
if [ "$(stat -f -c %T /dev/shm 2>/dev/null)" != tmpfs ]; then
  echo "golden: skipped: /dev/shm is no tmpfs"
  exit 77
fi
mkdir -p "$base"
exec 9>"$base.lock"
flock 9
rm -rf "$base/w"
mkdir -p "$base/w"
cd "$base/w"

# The tree the lists were made of (data, and its copy); then data is changed:
# one file keeps its size and time under other bytes, one changes, one moves,
# one goes and one comes.
make_tree() {
  local t="$1"
  mkdir -p "$t/Sub/Deep" "$t/other" "$t/Case" "$t/sub dir"
  printf 'alpha\n' >"$t/Alpha.txt"
  printf 'beta line\r\nsecond\r\n' >"$t/beta.TXT"
  : >"$t/empty"
  printf '\000\001\002\377' >"$t/Sub/gamma.dat"
  printf 'delta\nno end' >"$t/Sub/Deep/delta.txt"
  printf 'zeta\n' >"$t/Sub/Deep/zeta.log"
  printf 'epsilon\n' >"$t/other/eps.txt"
  printf 'move me\n' >"$t/other/moveme.bin"
  printf 'one\n' >"$t/Case/File.txt"
  printf 'two\n' >"$t/Case/file.txt"
  printf 'spaces\n' >"$t/sub dir/with space.txt"
  printf 'slash\n' >"$t/sub dir/back\\slash.txt"
  find "$t" -exec touch -h -d '2024-03-01 12:00:00 UTC' {} +
}
make_tree data
make_tree copy
printf 'ALPHA\n' >data/Alpha.txt
touch -d '2024-03-01 12:00:00 UTC' data/Alpha.txt
printf 'zeta changed\n' >data/Sub/Deep/zeta.log
touch -d '2024-05-01 08:30:00 UTC' data/Sub/Deep/zeta.log
mv data/other/moveme.bin data/Sub/moved.bin
rm data/other/eps.txt
printf 'new\n' >data/Sub/new.txt
touch -d '2024-06-01 00:00:00 UTC' data/Sub/new.txt data/Sub data/other
cp -R "$here/lists" lists
printf 'Sub/Deep\n*.log\n' >exclusions

failures=0
count=0
while IFS= read -r line; do
  case "$line" in '' | '#'*) continue ;; esac
  name="${line%%:*}"
  [ -n "${GOLDEN_LEAVE_OUT:-}" ] && [[ "$name" == "$GOLDEN_LEAVE_OUT"* ]] && continue
  command="${line#*: }"
  expected="$here/expected/$name"
  for threads in 1 8; do
    rm -rf out
    mkdir out
    # `v` is verlix at the thread count of the round; `$VERLIX` it as given.
    {
      VERLIX="$verlix" THREADS="$threads" bash -c '
        v() { "$VERLIX" --threads "$THREADS" "$@"; }
        { '"$command"'
        } >out/.stdout 2>out/.stderr
        echo "status $?"' </dev/null
      printf -- '--- stdout\n'
      cat out/.stdout
      printf -- '--- stderr\n'
      cat out/.stderr
    } | sed -E -e 's/"ctime": "[^"]*"/"ctime": "@CTIME@"/g' \
      -e 's/^(\{"shard": "[0-9]+\/[0-9]+", "lines": [0-9]+, "crc32": ")[0-9a-f]{8}"/\1@CTIME@"/' >"$base/got"
    count=$((count + 1))
    if $regenerate && [ "$threads" = 1 ]; then
      cp "$base/got" "$expected"
    elif ! diff -u --label "expected/$name" --label "threads $threads" "$expected" "$base/got"; then
      failures=$((failures + 1))
    fi
  done
done <"$here/cases.txt"
rm -rf "$base/w" "$base/got"
if ((failures > 0)); then
  echo "golden: $failures of $count runs differ" >&2
  exit 1
fi
if $regenerate; then
  echo "golden: wrote expected/ from $verlix"
else
  echo "golden: $count runs as expected"
fi
