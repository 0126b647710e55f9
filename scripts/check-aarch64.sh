#!/usr/bin/env bash
# Cross-builds the unit tests for 64-bit ARM Linux and runs the CRC-32 tests
# under qemu-user, whose processor has the CRC32 instructions: the ARMv8 kernel
# must be chosen at run time by a stock build and match the reference.
# Usage: bash scripts/check-aarch64.sh [BUILD_DIR]   (default: build-aarch64)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build-aarch64}
jobs=${VERLIX_JOBS:-$(nproc)}
toolchain=$PWD/cmake/aarch64-linux-gnu.cmake

missing=()
command -v aarch64-linux-gnu-g++ >/dev/null || missing+=(g++-aarch64-linux-gnu)
command -v qemu-aarch64 >/dev/null || missing+=(qemu-user)
[[ -f /usr/src/googletest/CMakeLists.txt ]] || missing+=(googletest)
if ((${#missing[@]} > 0)); then
  echo "check-aarch64: installing ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# GoogleTest for the target, from the sources Debian ships; built once.
gtest=$PWD/$build_dir/googletest
if [[ ! -f $gtest/lib/cmake/GTest/GTestConfig.cmake ]]; then
  cmake -S /usr/src/googletest -B "$build_dir/googletest-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF -DCMAKE_INSTALL_PREFIX="$gtest"
  cmake --build "$build_dir/googletest-build" -j "$jobs"
  cmake --install "$build_dir/googletest-build"
fi

cmake -S . -B "$build_dir" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_FIND_ROOT_PATH="$gtest" \
  -DGTest_DIR="$gtest/lib/cmake/GTest" -DCMAKE_BUILD_TYPE=Release -DVERLIX_WERROR=ON
cmake --build "$build_dir" -j "$jobs" --target verlix_unit_tests
ctest --test-dir "$build_dir" --output-on-failure -j "$jobs" --timeout 300 -R 'Crc' | tee "$build_dir/crc-tests.log"
grep -q 'armv8.* Passed' "$build_dir/crc-tests.log" ||
  { echo "check-aarch64: the ARMv8 kernel's tests did not run"; exit 1; }
