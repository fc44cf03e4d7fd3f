#!/usr/bin/env bash
# What the tests run, per source file of ours (engine/, game/, host/, apps/):
# builds with GCC's --coverage in build/coverage (tests on, no benchmarks), runs
# CTest, and prints one line per file (lines run, and those not), the least
# covered last, just above the total; the same with each file's lines marked is in
# build/coverage/report/index.html. Arguments go to CTest, so
#   bash scripts/coverage.sh -R engine
# shows what the engine's tests alone reach. A tool to read, with no target:
# it fails only when the build does or when a test fails (after the report).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=build/coverage
jobs="$(nproc)"
if ! command -v gcovr >/dev/null; then
  echo "coverage: gcovr is missing (bash scripts/install-deps.sh installs it)" >&2
  exit 1
fi
# The game takes its language from the locale; the tests expect the default one.
export LC_ALL=C.UTF-8
# -O0 keeps each line its own; atomic counters, because the services run threads.
flags="--coverage -fprofile-update=atomic"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS=--coverage -DCMAKE_SHARED_LINKER_FLAGS=--coverage \
  -DZD_BUILD_TESTS=ON -DZD_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs"
# Counts add up from run to run: start from none, so the report is this run's.
find "$build" -name '*.gcda' -delete
status=0
ctest --test-dir "$build" -j "$jobs" --timeout 600 --output-on-failure "$@" >"$build/ctest.log" 2>&1 || status=$?
grep -E "^[0-9]+% tests passed" "$build/ctest.log" || true
[ "$status" -eq 0 ] || echo "coverage: some tests failed (see $build/ctest.log); the report covers the run as it was" >&2
mkdir -p "$build/report"
rm -f "$build"/report/*.html "$build"/report/*.css
# CMake's compiler checks leave coverage notes of their own behind.
gcovr --root "$root" --object-directory "$build" -j "$jobs" --exclude-directories "$build/CMakeFiles" \
  --filter "$root/(engine|game|host|apps)/" \
  --sort-percentage --txt \
  --html-details "$build/report/index.html" --html-title "Zombie Defence: what the tests run" \
  "$build"
echo "coverage: $build/report/index.html"
exit "$status"
