#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time,
# starting from the seed corpus in fuzz/corpus.
# Usage: fuzz.sh [SECONDS_PER_TARGET [TARGET...]]   (default: 30, every target)
#        fuzz.sh --list                            (the targets' names)
set -euo pipefail
cd "$(dirname "$0")/.."

# target, seed corpus, longest input
targets=(
  "wildcard_fuzz wildcard 128"
  "path_fuzz path 512"
  "text_mode_fuzz text_mode 4096"
)
if [[ ${1:-} == --list ]]; then
  for entry in "${targets[@]}"; do echo "${entry%% *}"; done
  exit 0
fi
seconds="${1:-30}"
shift || true
wanted=("$@")

# libFuzzer ships with clang's runtime libraries.
if ! command -v clang++-14 >/dev/null || ! dpkg -s libclang-rt-14-dev >/dev/null 2>&1; then
  apt-get update
  apt-get install -y clang-14 libclang-rt-14-dev
fi

cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBUILD_TESTING=OFF -DVERLIX_FUZZ=ON -DVERLIX_SANITIZE="address;undefined" \
  -DVERLIX_WERROR=ON -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link"

for entry in "${targets[@]}"; do
  read -r target corpus max_len <<<"$entry"
  if ((${#wanted[@]} > 0)) && [[ " ${wanted[*]} " != *" $target "* ]]; then continue; fi
  cmake --build build-fuzz -j "${VERLIX_JOBS:-$(nproc)}" --target "$target"
  # New inputs go to a scratch corpus; the seeds in the repository stay as they are.
  mkdir -p "build-fuzz/corpus/$corpus"
  "build-fuzz/fuzz/$target" "build-fuzz/corpus/$corpus" "fuzz/corpus/$corpus" -max_total_time="$seconds" \
    -max_len="$max_len" -artifact_prefix=build-fuzz/ 2>"build-fuzz/$target.log" ||
    { tail -n 40 "build-fuzz/$target.log"; exit 1; }
  echo "$target: $(grep -a '^Done' "build-fuzz/$target.log")"
done
