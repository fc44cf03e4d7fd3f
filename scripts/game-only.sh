#!/usr/bin/env bash
# Builds and tests the game alone (preset game-only: the game's libraries, the
# headless runner and their tests), as a phone build has it: the configure run
# is not allowed to find SDL, the server's libraries (cpp-httplib, libpq),
# cairo, fontconfig or a JDK, so nothing of the game can come to need them
# unseen. Then plays the first session on the headless runner, and runs the
# tests: one a process, then each test program whole.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/game-only
jobs="$(nproc)"
# A pkg-config that knows nothing of the left-out packages.
mkdir -p "$build/hidden"
cat >"$build/hidden/pkg-config" <<'EOF'
#!/bin/sh
for arg in "$@"; do
  case "$arg" in
    sdl2*|SDL2*|cpp-httplib*|libpq*|cairo*|fontconfig*) exit 1 ;;
  esac
done
exec /usr/bin/pkg-config "$@"
EOF
chmod +x "$build/hidden/pkg-config"
cmake --preset game-only -DPKG_CONFIG_EXECUTABLE="$PWD/$build/hidden/pkg-config" \
  -DCMAKE_DISABLE_FIND_PACKAGE_SDL2=ON -DCMAKE_DISABLE_FIND_PACKAGE_JNI=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_Fontconfig=ON >/dev/null
cmake --build --preset game-only -j "$jobs"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
summary=$("$build/apps/zombie-defence/zombie-defence" --headless --seconds 60 --data-dir "$data" --seed 1 \
  --script scripts/first-session.txt --summary 2>/dev/null)
echo "game-only: $summary"
[[ $summary == "stage 2 (best 2), kills 56, gold 56, gems 0, devil 0" ]] ||
  { echo "game-only: the first session played differently" >&2; exit 1; }
ctest --preset game-only -j "$jobs" --timeout 600
# CTest runs each test in a process of its own; run each test program whole as
# well, so a test that leans on what an earlier one left behind shows.
export ZD_ASSETS="$PWD/assets"
for program in $(find "$build/tests" -type f -executable -name '*_tests' | sort); do
  "$program" --gtest_brief=1 >"$program.whole.log" 2>&1 ||
    { tail -n 20 "$program.whole.log" >&2; echo "game-only: $program fails when run whole" >&2; exit 1; }
done
echo "game-only: every test program also passes run whole"
