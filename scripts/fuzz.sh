#!/usr/bin/env bash
# Runs the fuzz targets on the fuzz build (clang, sanitizers, every library
# coverage-instrumented) for SECONDS each: new inputs go to a scratch corpus
# (build/fuzz/corpus/NAME), the tracked corpus is only read, a crash's input
# lands under build/fuzz/artifacts/NAME/. Then each scratch corpus is merged
# into a copy of the tracked one, which tells how many new inputs add coverage.
#   scripts/fuzz.sh [--keep] SECONDS [TARGET...]   (default every target)
# --keep merges those inputs into the tracked corpora themselves (-merge=1): a
# deliberate step, to commit after looking at what it added. SECONDS 0 fuzzes
# nothing and only merges what earlier runs found (--keep 0 keeps it).
# ZD_FUZZ_BUILD names another build folder (configured with ZD_FUZZ=ON when it
# has no Ninja file); ZD_JOBS sets the build's parallel jobs (default 2).
# Exit code 0: no crash; 1: a target crashed; 2: bad usage or no build.
set -euo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C
keep=0
if [ "${1:-}" = "--keep" ]; then
  keep=1
  shift
fi
if [ $# -lt 1 ] || ! [[ "$1" =~ ^[0-9]+$ ]]; then
  echo "usage: scripts/fuzz.sh [--keep] SECONDS [TARGET...]" >&2
  exit 2
fi
seconds=$1
shift
build="${ZD_FUZZ_BUILD:-build/fuzz}"
jobs="${ZD_JOBS:-2}"

if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DZD_SANITIZE=ON -DZD_BUILD_BENCH=OFF -DZD_FUZZ=ON >/dev/null
fi
if ! grep -q '^ZD_FUZZ:BOOL=ON' "$build/CMakeCache.txt"; then
  echo "fuzz: $build is not a fuzz build (ZD_FUZZ=ON): its libraries are not instrumented" >&2
  exit 2
fi

# name program tracked-corpus, one target a line, written by fuzz/CMakeLists.txt.
declare -A program corpus
names=()
while read -r name prog dir; do
  program[$name]=$prog
  corpus[$name]=$dir
  names+=("$name")
done <"$build/fuzz-targets.txt"
chosen=()
for want in "$@"; do
  want="${want%_fuzz}_fuzz"
  if [ -z "${program[$want]:-}" ]; then
    echo "fuzz: no target $want (there are: ${names[*]})" >&2
    exit 2
  fi
  chosen+=("$want")
done
[ ${#chosen[@]} -gt 0 ] || chosen=("${names[@]}")

cmake --build "$build" -j "$jobs" --target "${chosen[@]}" >/dev/null

# The edges (cov:) of a libFuzzer log's INITED line, and of its last report.
inited_cov() { sed -n 's/.*INITED cov: \([0-9]*\).*/\1/p' "$1" | head -1; }
last_cov() { sed -n 's/^#[0-9].* cov: \([0-9]*\).*/\1/p' "$1" | tail -1; }
files_in() { find "$1" -maxdepth 1 -type f | wc -l; }

crashed=0
summary=()
for name in "${chosen[@]}"; do
  prog=${program[$name]}
  tracked=${corpus[$name]}
  scratch="$build/corpus/$name"
  artifacts="$build/artifacts/$name/"
  log="$build/logs/$name.log"
  mkdir -p "$scratch" "$artifacts" "$(dirname "$log")"
  echo "fuzz: $name for $seconds s (log $log)"
  verdict="no crash"
  if [ "$seconds" = 0 ]; then
    verdict="not run"
    : >"$log"
  elif ! "$prog" "$scratch" "$tracked" -max_total_time="$seconds" -artifact_prefix="$artifacts" \
      -print_final_stats=1 >"$log" 2>&1; then
    crashed=1
    input=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -1)
    verdict="CRASHED${input:+: $input}"
  fi
  start=$(inited_cov "$log")
  end=$(last_cov "$log")
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")

  # Which of the scratch inputs add edges to the tracked corpus: merged into a
  # fresh copy of it, so the count is what --keep would add. Edges alone
  # (-use_counters=0): hit counts too would keep six times the inputs and bytes
  # for the same edges.
  merged="$build/merged/$name"
  rm -rf "$merged"
  mkdir -p "$merged"
  cp "$tracked"/* "$merged"/
  "$prog" -merge=1 -use_counters=0 "$merged" "$scratch" >"$build/logs/$name.merge.log" 2>&1
  new=$(($(files_in "$merged") - $(files_in "$tracked")))
  new_edges=$(sed -n 's/^MERGE-OUTER: .* \([0-9]*\) new coverage edges.*/\1/p' "$build/logs/$name.merge.log" | tail -1)
  if [ "$keep" = 1 ] && [ "$new" -gt 0 ]; then
    "$prog" -merge=1 -use_counters=0 "$tracked" "$scratch" >>"$build/logs/$name.merge.log" 2>&1
    echo "fuzz: $name: $new inputs merged into $tracked"
  fi
  summary+=("$(printf '%-18s %9s %9s %10s %10s %9s  %s' "$name" "${start:-?}" "${end:-?}" "${runs:-?}" "$new" \
    "${new_edges:-0}" "$verdict")")
done

printf '%-18s %9s %9s %10s %10s %9s  %s\n' target "cov start" "cov end" runs "new inputs" "new edges" result
printf '%s\n' "${summary[@]}"
if [ "$keep" = 0 ]; then
  echo "fuzz: the new inputs are in $build/merged/NAME; scripts/fuzz.sh --keep adds them to the tracked corpora"
fi
exit "$crashed"
