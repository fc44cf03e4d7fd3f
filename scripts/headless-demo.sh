#!/usr/bin/env bash
# What play.sh does where no window can open: says so and how to play, then
# plays a short first session headless and prints what happened.
#   scripts/headless-demo.sh PROGRAM
set -euo pipefail
program=${1:?usage: scripts/headless-demo.sh PROGRAM}
cd "$(dirname "$0")/.."
cat <<'TEXT'
There is no display here (DISPLAY and WAYLAND_DISPLAY are unset), so the game
cannot open its window. To play, run scripts/play.sh in a desktop session (or
over ssh -X), or under a virtual display: xvfb-run -a scripts/play.sh
Pictures need no display: zombie-defence --seconds 30 --screenshot shot.png
Meanwhile, a one-minute first session played headless (scripts/first-session.txt):
TEXT
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
summary=$("$program" --headless --seconds 60 --seed 1 --clock 1700000000 --data-dir "$data" \
    --script scripts/first-session.txt --summary)
echo "after 60 s of game time: $summary"
