#!/usr/bin/env bash
# Installs what is missing, builds with the sanitizers and runs every test:
# the browser page is built first (scripts/web.sh --build-only) for the web
# tests, GCC, clang and WebAssembly are checked to play the same game, the
# Debian packages are made and checked (scripts/package.sh), and the game alone
# is built and tested without the window's, the server's or the art tools'
# libraries (scripts/game-only.sh).
# ZD_PRESET=debug|release|asan picks another build (default asan);
# ZD_SKIP_WEB=1 leaves the browser page and its tests out.
set -euo pipefail
cd "$(dirname "$0")/.."
# The game takes its language from the locale; the tests expect the default one.
export LC_ALL=C.UTF-8
bash scripts/install-deps.sh
preset="${ZD_PRESET:-asan}"
jobs="$(nproc)"
if [ -z "${ZD_SKIP_WEB:-}" ]; then
  bash scripts/web.sh --build-only
  bash tests/web/install.sh
  export ZD_WEB_REQUIRED=1
fi
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$jobs"
bash scripts/same-game.sh "build/$preset"
bash scripts/package.sh
bash scripts/game-only.sh
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
exec ctest --preset "$preset" -j "$jobs" --timeout 600
