#!/usr/bin/env bash
# The game server's latency while slow clients hold it: 200 idle and 50 slow
# connections (a header line every 2 s) held open and opened again as the
# server closes them, over HTTP (and 40 and 10 stuck in their TLS handshake over
# HTTPS), while the game's two requests go on. Prints p50, p99 and the longest
# wait of those requests, and how long the server let a hog stay. Loopback only,
# about 30 seconds.
#   scripts/slow-clients.sh [BUILD_DIR]   (default: the release preset, built)
# The tests only check that every request is answered and every hog closed; the
# goal, a p99 under 100 ms, is read here.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-}"
if [ -z "$build" ]; then
  build=build/release
  cmake --preset release >/dev/null
fi
cmake --build "$build" -j 2 --target zombie-defence-server server_slow_clients_tests >/dev/null
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
status=0
"$build/tests/server/server_slow_clients_tests" --gtest_filter='*HoldUpNoPlayer*' >"$out" 2>&1 || status=$?
grep '^slow clients' "$out" || true
if [ "$status" -ne 0 ]; then
  grep -E 'Failure|FAILED' "$out" >&2 || true
  echo "slow-clients: the tests failed" >&2
  exit "$status"
fi
