#!/usr/bin/env bash
# Builds the suite twice, as a user builds it (Release) and under AddressSanitizer +
# UndefinedBehaviorSanitizer, each with its tests (BUILD_TESTING) and with warnings as errors
# (SUITE_WERROR), and runs every test in both builds; then a short fuzz pass of each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

build() { # build DIR BUILD-TYPE CMAKE-ARGS...
  local dir=$1 type=$2; shift 2
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE="$type" -DBUILD_TESTING=ON -DSUITE_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
}

echo "== normal build (Release)"
build build Release -DSUITE_BUILD_BENCH=ON
ctest --test-dir build -j"$jobs" --output-on-failure

echo "== ASan + UBSan build"
build build-asan RelWithDebInfo -DSUITE_SANITIZE=ON -DSUITE_BUILD_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan -j"$jobs" --output-on-failure

if [ -x scripts/fuzz-smoke.sh ]; then
  echo "== fuzz smoke"
  bash scripts/fuzz-smoke.sh
fi
