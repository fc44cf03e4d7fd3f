#!/usr/bin/env bash
# Builds the game and starts it: in a window when there is a display, otherwise
# (with no arguments) a short headless demo. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target zombie-defence
program=build/release/apps/zombie-defence/zombie-defence
if [[ $# -eq 0 && -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${SDL_VIDEODRIVER:-}" ]]; then
    exec bash scripts/headless-demo.sh "$program"
fi
exec "$program" "$@"
