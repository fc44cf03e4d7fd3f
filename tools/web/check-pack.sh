#!/usr/bin/env bash
# Checks that a folder made by pack-assets.sh is complete and its fonts cover
# the game's texts (check_pack.py says what exactly). Exits 1 on a fault.
# Usage: tools/web/check-pack.sh OUT_DIR
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 OUT_DIR" >&2; exit 2; }
# Debian's python3 carries fontTools; another python3 first on PATH may not.
py=python3
[ -x /usr/bin/python3 ] && py=/usr/bin/python3
exec "$py" "$(dirname "$0")/check_pack.py" "$1"
