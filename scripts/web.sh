#!/usr/bin/env bash
# Builds the browser page (build/web/page: index.html, the script, the .wasm,
# the data and the service worker, ready for any static web host) and serves it
# on a free loopback port until stopped; its address is printed on a line of
# its own once it serves.
#   scripts/web.sh [--build-only]
# The libraries it needs are built once for WebAssembly from Debian's sources
# into a cache outside the tree (scripts/web-deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
build_only=0
for arg in "$@"; do
  case "$arg" in
    --build-only) build_only=1 ;;
    -h|--help) sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web.sh: unknown option $arg (try --help)" >&2; exit 2 ;;
  esac
done
bash scripts/install-deps.sh >&2
# Emscripten's optimiser needs Debian's acorn, which node does not look for.
export NODE_PATH=/usr/share/nodejs
ZD_WEB_DEPS_PREFIX="$(bash scripts/web-deps.sh | tail -n 1)"
export ZD_WEB_DEPS_PREFIX
cmake --preset web >/dev/null
cmake --build --preset web -j "$(nproc)" >&2
page=build/web/page
if [ -f tools/web/first-load-size.sh ]; then bash tools/web/first-load-size.sh "$page" | tail -n 2 >&2; fi
[ "$build_only" -eq 1 ] && { echo "web.sh: the page is in $page" >&2; exit 0; }
exec python3 apps/zombie-defence-web/serve.py "$page"
