#!/usr/bin/env bash
# Builds the game and starts it: in a window when there is a display, otherwise
# the headless runner. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target zombie-defence
exec build/release/apps/zombie-defence/zombie-defence "$@"
