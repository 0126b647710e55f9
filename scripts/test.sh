#!/usr/bin/env bash
# Builds verlix and runs every test: in a release build (then a check of what
# it installs), again in a build with AddressSanitizer and
# UndefinedBehaviorSanitizer, then each fuzz target for a short while
# (VERLIX_FUZZ_SECONDS, 30 by default; 0 leaves fuzzing out).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"

# The SFV tests check files with rhash and cksfv, and have them check verlix's.
if ! command -v rhash >/dev/null || ! command -v cksfv >/dev/null; then
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq rhash cksfv >/dev/null
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300
bash scripts/check-install.sh build

sanitize="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS="$sanitize" \
  -DCMAKE_EXE_LINKER_FLAGS="$sanitize"
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 300

fuzz_seconds="${VERLIX_FUZZ_SECONDS:-30}"
if [ "$fuzz_seconds" -gt 0 ]; then bash scripts/fuzz.sh "$fuzz_seconds"; fi
