#!/usr/bin/env bash
# Plays a day of game time with each autoplay policy from a fresh store (release
# build) and draws the balance charts into docs/balance/.
#   scripts/balance.sh [SECONDS]     (default 86400, one day)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-86400}"
out=docs/balance
cmake --preset release >/dev/null
cmake --build --preset release -j 3 --target zombie-defence >/dev/null
program=build/release/apps/zombie-defence/zombie-defence
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

for policy in idle greedy engaged; do
  [ "${CHARTS_ONLY:-}" = 1 ] && break
  "$program" --headless --seconds "$seconds" --seed 1 --clock 1800000000 --autoplay "$policy" \
    --data-dir "$work/$policy" --report "$out/$policy.csv" 2>"$work/$policy.err" &
done
wait
for policy in idle greedy engaged; do
  if grep -qs "autoplay: stuck" "$work/$policy.err"; then
    echo "balance: $policy got stuck:" >&2
    grep "autoplay: stuck" "$work/$policy.err" | head -5 >&2
  fi
  tail -n 1 "$out/$policy.csv" | awk -F, -v p="$policy" '{printf "balance: %-8s minute %s stage %s best %s kills %s gold %s gems %s\n", p, $1, $2, $3, $4, $5, $6}'
done

# Columns: 1 minute, 2 stage, 3 best stage, 4 kills, 5 gold, 6 gems, 7 devil, 8 first stat level.
chart() {  # file title ylabel column log
  local logscale="" value="(\$$4)"
  if [ "$5" = log ]; then
    logscale="set logscale y"
    value="(\$$4 > 0 ? \$$4 : 1/0)"  # no zero on a log scale
  fi
  gnuplot <<GP
set terminal pngcairo size 900,500 font ",11"
set output "$out/$1.png"
set datafile separator ","
set key outside right top
set grid
set title "$2"
set xlabel "game hours"
set ylabel "$3"
$logscale
plot for [p in "idle greedy engaged"] "$out/".p.".csv" every ::1 using (\$1/60):$value with lines lw 2 title p
GP
}
chart stage "Best stage reached" "best stage" 3 lin
chart kills "Zombies destroyed" "kills" 4 log
chart gold "Gold in the wallet" "gold" 5 log
chart gems "Gems in the wallet" "gems" 6 lin
chart devil "Devil in the wallet" "devil" 7 lin
chart level "Level of the first stat (Man HP)" "level" 8 lin
echo "balance: charts in $out/"
