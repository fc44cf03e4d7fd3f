#!/usr/bin/env bash
# A long engaged game on the sanitizer build, with trips to the background and
# clock moves, then three checks: no sanitizer report, every record readable,
# and resident memory at the end within 10 % of what it was after the first hour.
#   scripts/soak.sh [SECONDS [BUILD_DIR]]   (default a day, build/asan)
# BUILD_DIR given: that build is used as it is; otherwise the asan preset is built.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-86400}"
build="${2:-}"
if [ -z "$build" ]; then
  build=build/asan
  cmake --preset asan >/dev/null
  cmake --build --preset asan -j 3 --target zombie-defence >/dev/null
fi
program="$build/apps/zombie-defence/zombie-defence"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Allocation stacks two frames deep and a small quarantine, so the memory measured
# is the game's, not the sanitizer's: the system's C++ library keeps no frame
# pointers, so a deeper stack picks up stray heap and stack addresses as callers,
# and each is a new stack the sanitizer keeps for good (some 70 MB over a day at
# four frames). Added after what the caller set (the test command sets its own
# options), since the later setting wins.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}:malloc_context_size=2:quarantine_size_mb=16"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"

# A trip away every six hours of play (the clock jumps while away, once back), and
# a small clock move back each time it returns.
script="$work/trips.txt"
: >"$script"
for ((t = 1800; t < seconds; t += 21600)); do
  echo "$t background" >>"$script"
  echo "$((t + 1)) clock +3600" >>"$script"
  echo "$((t + 2)) foreground" >>"$script"
  echo "$((t + 300)) clock -120" >>"$script"
done

minutes=$((seconds / 60))
first=$((minutes < 360 ? minutes / 6 : 60))  # the "first hour" of a short soak
[ "$first" -ge 1 ] || first=1
start=$(date +%s)
"$program" --headless --seconds "$seconds" --seed 7 --clock 1800000000 --autoplay engaged \
  --script "$script" --data-dir "$work/data" --report "$work/report.csv" >"$work/out.txt" 2>"$work/err.txt" &
pid=$!
rss_first=""
rss_last=""
while kill -0 "$pid" 2>/dev/null; do
  rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
  minute=$(tail -n 1 "$work/report.csv" 2>/dev/null | cut -d, -f1 || true)
  minute="${minute%%.*}"
  if [ -n "$rss" ]; then
    if [ -z "$rss_first" ] && [ "${minute:-0}" -ge "$first" ] 2>/dev/null; then rss_first=$rss; fi
    rss_last=$rss
  fi
  sleep 0.2
done
rc=0
wait "$pid" || rc=$?
wall=$(($(date +%s) - start))

fail=0
if [ "$rc" -ne 0 ]; then echo "soak: the game exited with $rc" >&2; fail=1; fi
reports=$(grep -c -E "runtime error|Sanitizer" "$work/err.txt" || true)
if [ "$reports" -ne 0 ]; then
  echo "soak: $reports sanitizer report lines:" >&2
  grep -E "runtime error|Sanitizer" "$work/err.txt" | head -5 >&2
  fail=1
fi
if grep -q "autoplay: stuck" "$work/err.txt"; then grep "autoplay: stuck" "$work/err.txt" | head -3 >&2; fi

# Every record reads back in a fresh launch: eleven keys, each a JSON object.
"$program" --headless --seconds 1 --data-dir "$work/data" --dump-records >"$work/records.txt" 2>"$work/err2.txt" || fail=1
readable=$(grep -c -E '^[A-Z_]+ \{.*\}$' "$work/records.txt" || true)
if [ "$readable" -ne 11 ] || grep -q -E "Error|Call LoadData" "$work/err2.txt"; then
  echo "soak: only $readable of 11 records read back" >&2
  fail=1
fi

last_row=$(tail -n 1 "$work/report.csv")
growth="?"
if [ -n "$rss_first" ] && [ -n "$rss_last" ]; then
  growth=$(awk -v a="$rss_first" -v b="$rss_last" 'BEGIN {printf "%.1f", (b - a) * 100 / a}')
  if awk -v a="$rss_first" -v b="$rss_last" 'BEGIN {exit !(b > a * 1.10 || b < a * 0.90)}'; then
    echo "soak: resident memory moved by $growth % (beyond 10 %)" >&2
    fail=1
  fi
else
  echo "soak: no memory reading" >&2
  fail=1
fi
echo "soak: $((seconds / 3600)) game hours (${seconds} s) in ${wall} s, exit $rc, sanitizer reports $reports," \
  "records readable $readable/11, resident memory ${rss_first} kB after minute $first," \
  "${rss_last} kB at the end ($growth %)"
echo "soak: last row: $last_row"
exit "$fail"
