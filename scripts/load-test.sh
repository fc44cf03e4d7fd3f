#!/usr/bin/env bash
# The game server under simulated players (tools/load/load_players): each player
# a user id sending the game's time checks and uploads at a player's pace, all
# starting within 200 ms (the burst of a start-up), against
#   sqlite      one server on SQLite
#   postgres    one server on PostgreSQL
#   fleet       three servers on one PostgreSQL database behind haproxy (deploy/haproxy.cfg)
# each run twice: PLAYERS players at their pace (a pause of THINK_MS on average
# between requests), then FLAT_PLAYERS players with no pause at all (the most
# the target answers). One gift is queued for each of GIFTS players first; the
# players acknowledge what they get with gift_ack, and the store's tally is
# printed after each target. PostgreSQL is a throwaway cluster in /tmp, run as
# nobody when root, fsync on (PG_FSYNC=off for none), as the SQLite store syncs
# every commit; each PostgreSQL-backed server holds up to PG_POOL connections.
# The players are shared among LOAD_THREADS loops of the generator (default:
# one for every four processors), so that it is not the ceiling it measures.
# Loopback only; each run is bounded by SECONDS_EACH and REQUESTS.
#   scripts/load-test.sh [BUILD_DIR] [TARGET...]   (default: the release preset, built; every target)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-}"
[ $# -gt 0 ] && shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(sqlite postgres fleet)
if [ -z "$build" ]; then
  build=build/release
  cmake --preset release >/dev/null
fi
PLAYERS="${PLAYERS:-1000}" THINK_MS="${THINK_MS:-500}" FLAT_PLAYERS="${FLAT_PLAYERS:-256}"
SECONDS_EACH="${SECONDS_EACH:-15}" REQUESTS="${REQUESTS:-1000000}" GIFTS="${GIFTS:-500}" PG_FSYNC="${PG_FSYNC:-on}"
PG_POOL="${PG_POOL:-8}" LOAD_THREADS="${LOAD_THREADS:-$(( $(nproc) / 4 > 1 ? $(nproc) / 4 : 1 ))}"
cmake --build "$build" -j 2 --target zombie-defence-server load_players >/dev/null
server="$build/apps/zombie-defence-server/zombie-defence-server"
load="$build/tools/load/load_players"
command -v haproxy >/dev/null || { [[ " ${targets[*]} " != *" fleet "* ]] || { echo "load-test: haproxy is missing (scripts/install-deps.sh)" >&2; exit 1; }; }

work="$(mktemp -d /tmp/zdload-XXXXXX)"
pids=()
pg_bin="" as=""
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  [ -z "$pg_bin" ] || $as "$pg_bin/pg_ctl" -D "$work/pg/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
# Behind the proxy, and under a thousand players on loopback, one address is everyone.
limits=(--max-connections-per-address 4096 --max-connections 4096)

# Starts a server (its options given), waits for the port on its first line, sets $port.
start_server() {
  local out="$work/server-$RANDOM.out"
  "$server" --port 0 "${limits[@]}" "$@" >"$out" 2>>"$work/servers.log" &
  pids+=("$!")
  for _ in $(seq 100); do
    port="$(head -n 1 "$out" 2>/dev/null || true)"
    [ -n "$port" ] && return 0
    sleep 0.1
  done
  echo "load-test: the server did not start (see $work/servers.log)" >&2
  exit 1
}

# GET /health on a port answers 200.
healthy() {
  local reply
  exec 3<>"/dev/tcp/127.0.0.1/$1" || return 1
  printf 'GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n' >&3
  reply="$(head -c 12 <&3 || true)"
  exec 3<&-
  [[ "$reply" == "HTTP/1.1 200" ]]
}

start_postgres() {
  [ -n "$pg_bin" ] && return 0
  pg_bin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)"
  [ -x "$pg_bin/initdb" ] || { echo "load-test: no PostgreSQL server (scripts/install-deps.sh)" >&2; exit 1; }
  mkdir -p "$work/pg"
  if [ "$(id -u)" -eq 0 ]; then
    chown nobody "$work/pg"
    # nobody passes through the folder to reach its own.
    chmod 711 "$work"
    as="setpriv --reuid=nobody --regid=$(id -g nobody) --clear-groups --"
  fi
  # Room for the one server and the fleet's three, each a pool and a health probe, and for the tallies.
  local most=$((4 * (PG_POOL + 1) + 20))
  if ! $as "$pg_bin/initdb" --no-sync -A trust -U zd -E UTF8 -D "$work/pg/data" >>"$work/cluster.log" 2>&1 ||
    ! $as "$pg_bin/pg_ctl" -w -t 30 -D "$work/pg/data" -l "$work/pg/server.log" \
    -o "-c listen_addresses='' -k $work/pg -c fsync=$PG_FSYNC -c max_connections=$most" start >>"$work/cluster.log" 2>&1; then
    cat "$work/cluster.log" >&2
    echo "load-test: PostgreSQL did not start" >&2
    exit 1
  fi
}

# The two runs against a port; $1 names the run, $2 the store's options for the tally.
play() {
  local name="$1" port="$2"
  shift 2
  "$load" "$@" --queue-gifts "$GIFTS" --prefix "$name-"
  echo "== $name: $PLAYERS players at their pace"
  timeout $((SECONDS_EACH + 30)) "$load" --port "$port" --players "$PLAYERS" --think-ms "$THINK_MS" \
    --seconds "$SECONDS_EACH" --requests "$REQUESTS" --prefix "$name-" --threads "$LOAD_THREADS" ||
    echo "(some requests failed)"
  echo "== $name: $FLAT_PLAYERS players without a pause"
  timeout $((SECONDS_EACH + 30)) "$load" --port "$port" --players "$FLAT_PLAYERS" --think-ms 0 --ramp-ms 0 \
    --seconds "$SECONDS_EACH" --requests "$REQUESTS" --prefix "$name-flat-" --seed 2 --threads "$LOAD_THREADS" ||
    echo "(some requests failed)"
  "$load" "$@" --tally 1
}

echo "load-test: $(nproc) processors seen, PostgreSQL fsync $PG_FSYNC, pools of $PG_POOL," \
  "$LOAD_THREADS generator loops, load average $(cut -d ' ' -f 1-3 /proc/loadavg)"
for target in "${targets[@]}"; do
  case "$target" in
    sqlite)
      mkdir -p "$work/sqlite"
      start_server --data-dir "$work/sqlite"
      play sqlite "$port" --data-dir "$work/sqlite"
      ;;
    postgres)
      start_postgres
      $as "$pg_bin/createdb" -h "$work/pg" -U zd zd_one
      start_server --postgres "host=$work/pg user=zd dbname=zd_one" --postgres-pool "$PG_POOL"
      play postgres "$port" --postgres "host=$work/pg user=zd dbname=zd_one"
      ;;
    fleet)
      start_postgres
      $as "$pg_bin/createdb" -h "$work/pg" -U zd zd_fleet
      conn="host=$work/pg user=zd dbname=zd_fleet"
      fleet=()
      for _ in 1 2 3; do
        start_server --postgres "$conn" --postgres-pool "$PG_POOL"
        fleet+=("127.0.0.1:$port")
      done
      proxy_port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
      ZD_PROXY_BIND="127.0.0.1:$proxy_port" ZD_SERVER_1="${fleet[0]}" ZD_SERVER_2="${fleet[1]}" \
        ZD_SERVER_3="${fleet[2]}" haproxy -db -f deploy/haproxy.cfg >>"$work/haproxy.log" 2>&1 &
      pids+=("$!")
      for _ in $(seq 50); do healthy "$proxy_port" 2>/dev/null && break; sleep 0.1; done
      healthy "$proxy_port" || { echo "load-test: the proxy does not answer (see $work/haproxy.log)" >&2; exit 1; }
      play fleet "$proxy_port" --postgres "$conn"
      ;;
    *) echo "load-test: unknown target $target (sqlite, postgres, fleet)" >&2; exit 2 ;;
  esac
done
