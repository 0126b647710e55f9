#!/usr/bin/env bash
# Builds verlix and runs every suite of checks, then prints one summary: a
# line per suite and the count of tests passed, failed and skipped. Each suite's
# output goes to its own log in build-logs/; a failed suite prints its tail.
# VERLIX_FUZZ_SECONDS sets how long each fuzz target runs (30 by default; 0
# leaves fuzzing out); VERLIX_JOBS the parallel jobs (default: every core).
# Exits with status 1 when any suite failed.
set -euo pipefail
cd "$(dirname "$0")/.."
export VERLIX_JOBS="${VERLIX_JOBS:-$(nproc)}"

# The SFV tests check files with rhash and cksfv, and have them check verlix's;
# the completion tests run zsh and fish on their completions (about 8 MB).
missing=()
for tool in rhash cksfv zsh fish; do command -v "$tool" >/dev/null || missing+=("$tool"); done
if ((${#missing[@]} > 0)); then
  apt-get update -qq &&
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
# The shard tests run the shards under GNU parallel, Open MPI and a private Slurm.
if ! command -v parallel >/dev/null || ! command -v mpirun >/dev/null || ! command -v slurmctld >/dev/null ||
  ! command -v munged >/dev/null; then
  apt-get update -qq &&
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq parallel openmpi-bin slurm-wlm munge >/dev/null
fi
fuzz_seconds="${VERLIX_FUZZ_SECONDS:-30}"
logs=build-logs
rm -rf "$logs"
mkdir -p "$logs"

summary=()
total_passed=0 total_failed=0 total_skipped=0

# Sums what every ctest run in LOG reported as "passed", "failed" and "skipped";
# prints nothing when no ctest ran.
ctest_counts() {
  awk '/tests failed out of [0-9]+$/ { runs++; failed += $(NF - 5); total += $NF }
       / \(Skipped\)$/ { skipped++ }
       END { if (runs) print total - failed - skipped, failed, skipped + 0 }' "$1"
}

# Runs COMMAND with its output in a log. The suite's tests are the ones its
# ctest runs reported, or else the suite counts as one test; a suite that fails
# counts at least one failure whatever its ctest runs said. Lines of the log
# that begin with "suite note: " go into the suite's summary line; a suite
# that prints "suite skipped: REASON" counts as one test skipped.
run_suite() {  # NAME COMMAND...
  local name=$1
  shift
  local log="$logs/${name//[^A-Za-z0-9_.-]/-}.log"
  local start=$SECONDS status passed failed skipped
  echo "== $name"
  set +e
  (set -e; "$@") >"$log" 2>&1
  status=$?
  set -e
  local counts details=""
  counts=$(ctest_counts "$log")
  if [[ -n $counts ]]; then
    read -r passed failed skipped <<<"$counts"
    details="$passed passed, $failed failed, $skipped skipped"
  else
    passed=$((status == 0)) failed=$((status != 0)) skipped=0
  fi
  if ((status == 0)) && grep -q '^suite skipped: ' "$log"; then
    passed=0 skipped=1
    details=$(sed -n 's/^suite skipped: /skipped: /p' "$log" | head -1)
  fi
  if ((status != 0 && failed == 0)); then failed=1; fi
  total_passed=$((total_passed + passed)) total_failed=$((total_failed + failed))
  total_skipped=$((total_skipped + skipped))
  local verdict=passed
  if ((status != 0)); then
    verdict=FAILED
    echo "== $name failed (status $status); the last 40 lines of $log:"
    tail -n 40 "$log"
  fi
  local note
  while IFS= read -r note; do details+="${details:+; }$note"; done < <(sed -n 's/^suite note: //p' "$log")
  summary+=("$(printf '%-30s %-6s %4ds  %s' "$name" "$verdict" "$((SECONDS - start))" "$details")")
}

# Configures BUILD_DIR with -Werror and the CMake options given, builds it and
# runs its tests.
build_and_test() {  # BUILD_DIR CMAKE_OPTION...
  local build_dir=$1
  shift
  cmake -S . -B "$build_dir" -DVERLIX_WERROR=ON "$@"
  cmake --build "$build_dir" -j "$VERLIX_JOBS"
  ctest --test-dir "$build_dir" --output-on-failure -j "$VERLIX_JOBS" --timeout 300
}

# The tests that drop to user 65534, from a copy of the checkout in a fresh
# folder that only its owner may enter, as a clone into root's home is.
test_private_checkout() {
  local folder
  folder=$(mktemp -d)
  trap "rm -rf '$folder'" EXIT
  [[ $(stat -c %a "$folder") == 700 ]]
  # The working tree as it stands, committed or not, leaving out what git ignores.
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do if [[ -e $file ]]; then printf '%s\0' "$file"; fi; done |
    tar --null -T - -cf - | tar -xf - -C "$folder"
  cmake -S "$folder" -B "$folder/build" -DCMAKE_BUILD_TYPE=Release -DVERLIX_WERROR=ON
  cmake --build "$folder/build" -j "$VERLIX_JOBS" --target verlix_end_to_end_tests
  ctest --test-dir "$folder/build" --output-on-failure --timeout 300 \
    -R '\.(Walk\.GoesOnPastWhatItMayNotRead|Exit\.IsMinusOneWhenTheStartingDirectoryCannotBeEnteredAgain|Hostile\.SortedListingAccountsForEveryEntryItCanNotRead)$'
}

test_generated_constants() {
  python3 scripts/gen_crc32_constants.py | diff -u src/checksum/crc32_constants.h - ||
    { echo "src/checksum/crc32_constants.h is not what scripts/gen_crc32_constants.py writes"; return 1; }
}

fuzz_target() {  # TARGET
  local done_line
  done_line=$(bash scripts/fuzz.sh "$fuzz_seconds" "$1" | tee /dev/stderr | grep "^$1: Done")
  echo "suite note: $(sed 's/^[^:]*: Done \([0-9]*\) runs.*/\1 runs/' <<<"$done_line")"
}

# One line per suite.
run_suite "include rules" bash scripts/check-includes.sh
run_suite "clang-format layout" bash scripts/check-format.sh
run_suite "release" build_and_test build-release -DCMAKE_BUILD_TYPE=Release
run_suite "install and package" bash scripts/check-install.sh build-release
run_suite "shards under cluster engines" bash scripts/check-engines.sh build-release/verlix
run_suite "network file systems" bash scripts/check-network-fs.sh build-release
run_suite "address;undefined sanitizers" build_and_test build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DVERLIX_SANITIZE=address;undefined"
run_suite "thread sanitizer" build_and_test build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVERLIX_SANITIZE=thread
run_suite "checkout in a 0700 folder" test_private_checkout
run_suite "generated CRC-32 constants" test_generated_constants
run_suite "aarch64 CRC-32 under qemu" bash scripts/check-aarch64.sh build-aarch64
run_suite "windows under wine" bash scripts/test-windows.sh build-windows build-release/verlix
if ((fuzz_seconds > 0)); then
  for target in $(bash scripts/fuzz.sh --list); do run_suite "fuzz $target" fuzz_target "$target"; done
fi

echo
echo "=== verlix test summary (logs in $logs/) ==="
printf '%s\n' "${summary[@]}"
((fuzz_seconds > 0)) || echo "(fuzzing left out: VERLIX_FUZZ_SECONDS=0)"
echo "$total_passed passed, $total_failed failed, $total_skipped skipped"
((total_failed == 0))
