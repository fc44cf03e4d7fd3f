#!/usr/bin/env bash
# Checks that a folder made by pack-assets.sh is complete, its sounds decode to
# the originals' and its fonts cover the game's texts (check_pack.py says what
# exactly). Exits 1 on a fault.
# Usage: tools/web/check-pack.sh OUT_DIR
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 OUT_DIR" >&2; exit 2; }
# Debian's python3 carries fontTools; another python3 first on PATH may not.
py=python3
[ -x /usr/bin/python3 ] && py=/usr/bin/python3
here=$(cd "$(dirname "$0")" && pwd)
for tool in oggdec "${PACK_CXX:-c++}"; do
  command -v "$tool" >/dev/null || { echo "check-pack: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"${PACK_CXX:-c++}" -std=c++17 -O2 -Wall -Wextra -Werror "$here/sound_compare.cpp" -o "$work/sound_compare"
"$py" "$here/check_pack.py" "$1" "$work/sound_compare"
