#!/usr/bin/env bash
# Builds the game and starts it: in a window when there is a display, otherwise
# the headless runner (with no arguments: a short headless demo). Extra
# arguments go to the game.
# The reference game server runs beside it on a free loopback port, its data
# next to the game's (<data folder>-server), and stops with it; --offline plays
# without it, and --server or ZD_GAME_SERVER names another server instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target zombie-defence zombie-defence-server
game=build/release/apps/zombie-defence/zombie-defence
if [[ $# -eq 0 && -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${SDL_VIDEODRIVER:-}" ]]; then
  exec bash scripts/headless-demo.sh "$game"
fi

offline=0 own_server=1 data=""
args=()
prev=""
for a in "$@"; do
  case "$a" in
    --offline) offline=1; continue ;;
    --server|--server=*) own_server=0 ;;
    --data-dir=*) data="${a#--data-dir=}" ;;
  esac
  [ "$prev" = "--data-dir" ] && data="$a"
  prev="$a"
  args+=("$a")
done
[ -n "${ZD_GAME_SERVER:-}" ] && own_server=0
if [ "$offline" = 1 ]; then
  unset ZD_GAME_SERVER
  exec "$game" ${args[@]+"${args[@]}"}
fi
[ "$own_server" = 1 ] || exec "$game" ${args[@]+"${args[@]}"}

if [ -z "$data" ]; then
  if [[ "${XDG_DATA_HOME:-}" == /* ]]; then
    data="$XDG_DATA_HOME/zombie-defence"
  else
    data="$HOME/.local/share/zombie-defence"
  fi
fi
server_data="${data%/}-server"
mkdir -p "$server_data"
port_file="$(mktemp)"
build/release/apps/zombie-defence-server/zombie-defence-server --data-dir "$server_data" --port 0 \
  >"$port_file" 2>>"$server_data/server.log" &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null; wait "$server_pid" 2>/dev/null; rm -f "$port_file"' EXIT
port=""
for _ in $(seq 50); do
  port="$(head -n 1 "$port_file")"
  [ -n "$port" ] && break
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$port" ]; then
  echo "play.sh: the game server did not start (see $server_data/server.log); playing offline" >&2
  "$game" ${args[@]+"${args[@]}"}
  exit
fi
echo "play.sh: game server on http://127.0.0.1:$port/ (log: $server_data/server.log)" >&2
"$game" --server "http://127.0.0.1:$port/" ${args[@]+"${args[@]}"}
