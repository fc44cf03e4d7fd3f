#!/usr/bin/env bash
# The same seeded game from GCC, from clang and as WebAssembly: builds the
# runner and the determinism test with clang in build/clang, runs the test there
# (its pinned fingerprints hold whatever compiler built it), then plays the same
# runs on the GCC build, the clang build and, when it is built (scripts/web.sh
# --build-only), the WebAssembly runner under node, and compares every dumped
# record and the scene.
#   scripts/same-game.sh [GCC_BUILD_DIR]   (default build/asan)
# The GCC build's runner is brought up to date when it has a Ninja file; ZD_JOBS
# sets the build's parallel jobs (default: every core, at most 8).
# Exit code 0: the same game; 1: a difference (its first line is shown); 2: no build.
set -euo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C
gcc_build="${1:-build/asan}"
clang_build=build/clang
jobs="${ZD_JOBS:-$(nproc)}"
[ "$jobs" -le 8 ] || jobs=8
runner=apps/zombie-defence/zombie-defence
export ZD_ASSETS="$PWD/assets"

if [ -f "$gcc_build/build.ninja" ]; then
  cmake --build "$gcc_build" -j "$jobs" --target zombie-defence >/dev/null
fi
if [ ! -x "$gcc_build/$runner" ]; then
  echo "same-game: no runner in $gcc_build (build it first, or name another GCC build)" >&2
  exit 2
fi

start=$(date +%s)
CC=clang CXX=clang++ cmake -S . -B "$clang_build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZD_BUILD_BENCH=OFF >/dev/null
cmake --build "$clang_build" -j "$jobs" --target zombie-defence battle_scenarios_tests >/dev/null
echo "same-game: clang build in $clang_build ready in $(($(date +%s) - start)) s"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The determinism test: each mode's seeded play against its pinned fingerprint.
if ! (cd "$clang_build" && tests/battle_scenarios/battle_scenarios_tests \
        --gtest_filter='EveryMode/DeterminismTest.*' >"$work/determinism.txt" 2>&1); then
  grep -E '^fingerprint|now plays|FAILED' "$work/determinism.txt" | sed 's/^/  /'
  echo "same-game: determinism test (clang): FAILED"
  exit 1
fi
plays=$(grep -c '^fingerprint' "$work/determinism.txt" || true)
echo "same-game: determinism test (clang): $plays seeded plays give their pinned fingerprints"

# One run on each build, from an empty data folder at the same path (the player's
# id mixes in the folder's name).
wasm_runner=build/web/$runner.js
play() {
  local build=$1 out=$2
  shift 2
  local command=("$build/$runner")
  [ "$build" = wasm ] && command=(node "$wasm_runner")
  rm -rf "$work/data"
  if ! "${command[@]}" --headless --data-dir "$work/data" "$@" --summary --dump-records --dump-scene \
        >"$out" 2>"$out.err"; then
    echo "same-game: $build failed to play $*:" >&2
    tail -n 5 "$out.err" >&2
    exit 1
  fi
  rm -rf "$work/data"
}

# The first line where two dumps part, both sides cut around the first character
# that differs.
show_difference() {
  local a=$1 b=$2 other=$3 where byte line column=0 from
  where=$(cmp "$a" "$b" 2>&1 || true)
  line=$(sed -n 's/.*line \([0-9]*\).*/\1/p' <<<"$where")
  if [[ "$where" == *EOF* ]]; then  # one ends early: the other's next line is the first difference
    line=$((line + 1))
  else
    byte=$(sed -n 's/.* \(byte\|char\) \([0-9]*\),.*/\2/p' <<<"$where")
    column=$((byte - 1 - $(head -n $((line - 1)) "$a" | wc -c)))
  fi
  from=$((column > 60 ? column - 60 : 0))
  echo "  line $line, column $((column + 1)):"
  echo "  gcc:   $(sed -n "${line}p" "$a" | cut -c$((from + 1))-$((from + 180)))"
  echo "  $other: $(sed -n "${line}p" "$b" | cut -c$((from + 1))-$((from + 180)))"
}

compare() {
  local name=$1 label=$2
  shift 2
  play "$gcc_build" "$work/$name.gcc" "$@"
  local others=(clang)
  [ -f "$wasm_runner" ] && others+=(wasm)
  for other in "${others[@]}"; do
    local build=$clang_build
    [ "$other" = wasm ] && build=wasm
    play "$build" "$work/$name.$other" "$@"
    if cmp -s "$work/$name.gcc" "$work/$name.$other"; then
      echo "same-game: $label, gcc and $other: same ($(wc -l <"$work/$name.gcc") lines; $(grep '^stage' "$work/$name.gcc"))"
    else
      echo "same-game: $label, gcc and $other: DIFFERENT"
      show_difference "$work/$name.gcc" "$work/$name.$other" "$other"
      exit 1
    fi
  done
}

compare first "first session, 60 s, seed 1" \
  --seconds 60 --seed 1 --clock 1800000000 --script scripts/first-session.txt
compare engaged "engaged autoplay, 600 s, seed 7" \
  --autoplay engaged --seconds 600 --seed 7 --clock 1800000000
if [ -f "$wasm_runner" ]; then
  echo "same-game: $gcc_build, $clang_build and $wasm_runner play the same game"
else
  echo "same-game: $gcc_build and $clang_build play the same game ($wasm_runner is not built)"
fi
