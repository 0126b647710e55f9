#!/usr/bin/env bash
# The Windows flavour: cross-builds it with mingw-w64 and tests it under Wine
# in a throw-away headless prefix, the unit tests through ctest and then the
# end-to-end table of tests/e2e/end_to_end_windows.py, which also compares a
# listing with the Linux build's (build/verlix, built here when missing).
# Installs the cross compiler, Wine and GoogleTest's sources when missing.
#   bash scripts/test-windows.sh [BUILD_FOLDER [LINUX_VERLIX]]
# (build-windows and build/verlix by default)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-windows}"
linux_verlix="${2:-build/verlix}"
jobs="${VERLIX_JOBS:-$(nproc)}"
# Debian puts Wine's programs here, not on PATH.
wine_bin=/usr/lib/wine
started=$SECONDS

missing=()
command -v x86_64-w64-mingw32-g++-posix >/dev/null || missing+=(g++-mingw-w64-x86-64-posix)
[ -x "$wine_bin/wine64" ] || missing+=(wine64)
[ -f /usr/src/googletest/CMakeLists.txt ] || missing+=(googletest)
if ((${#missing[@]} > 0)); then
  echo "test-windows: installing ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# The build needs no Wine: test discovery runs when ctest does.
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DVERLIX_WERROR=ON
cmake --build "$build" -j "$jobs"
if [ ! -x "$linux_verlix" ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
  cmake --build build -j "$jobs" --target verlix
  linux_verlix=build/verlix
fi

# A prefix of its own, quiet, and without the debugger, which would print a
# crash's backtrace on standard output. One server is kept for the whole run:
# 25 ms per program started instead of 2.4 s.
WINEPREFIX="$(mktemp -d "${TMPDIR:-/tmp}/verlix-wine.XXXXXX")"
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES=winedbg.exe=d
stop_wine() {
  "$wine_bin/wineserver64" -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
trap stop_wine EXIT
if ! "$wine_bin/wine64" wineboot -i </dev/null >"$WINEPREFIX/wineboot.log" 2>&1; then
  cat "$WINEPREFIX/wineboot.log" >&2
  exit 1
fi
"$wine_bin/wineserver64" -w
"$wine_bin/wineserver64" -p
# The first program in a new prefix starts Wine's own services. Alone it takes
# under a second; the first ones that ctest starts together for test discovery
# wait on one another past discovery's 5 s limit (measured).
"$wine_bin/wine64" "$build/verlix.exe" >/dev/null || true

ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 300
python3 tests/e2e/end_to_end_windows.py "$wine_bin/wine64" "$build/verlix.exe" "$linux_verlix"
echo "test-windows: passed in $((SECONDS - started)) s"
