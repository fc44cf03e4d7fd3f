#!/usr/bin/env bash
# The browser build's figures beside the native ones, printed (nothing is
# asserted):
#  - the engaged autoplayer's headless run (30 game minutes) natively and as
#    WebAssembly under node, their wall times, their ratio and whether both
#    end on the same records;
#  - the page's frames a second in headless Chromium at 394 x 700 (median over
#    60 s of battle);
#  - the first load's size, raw and compressed.
#   scripts/web-bench.sh [NATIVE_BUILD_DIR]   (default build/release; run scripts/web.sh --build-only first)
set -euo pipefail
cd "$(dirname "$0")/.."
native="${1:-build/release}/apps/zombie-defence/zombie-defence"
wasm=build/web/apps/zombie-defence/zombie-defence.js
[ -x "$native" ] || { echo "web-bench: no native runner at $native" >&2; exit 1; }
[ -f "$wasm" ] || { echo "web-bench: no WebAssembly runner at $wasm (scripts/web.sh --build-only)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
args=(--headless --autoplay engaged --seconds 1800 --seed 7 --clock 1800000000 --dump-records)

# The same data folder path for both: the player's id mixes it in.
run() {
  rm -rf "$work/data"
  local start end
  start=$(date +%s.%N)
  "$@" "${args[@]}" --data-dir "$work/data" >"$work/out" 2>/dev/null
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }' 
}
t_native=$(run "$native"); mv "$work/out" "$work/native.txt"
t_wasm=$(run node "$wasm"); mv "$work/out" "$work/wasm.txt"
same="the same records"
cmp -s "$work/native.txt" "$work/wasm.txt" || same="DIFFERENT records"
printf 'engaged headless run, 1800 game s: native %.2f s, WebAssembly under node %.2f s (%.2f x), %s\n' \
  "$t_native" "$t_wasm" "$(awk -v a="$t_wasm" -v b="$t_native" 'BEGIN { print a / b }')" "$same"
node tests/web/fps.js 60
bash tools/web/first-load-size.sh build/web/page | tail -n 2
