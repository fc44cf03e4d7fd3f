#!/usr/bin/env bash
# Makes the Debian packages of the game and the server (build/package/*.deb,
# installed under /usr) and checks them with lintian: an error fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh >/dev/null
cmake --preset package >/dev/null
cmake --build --preset package -j "$(nproc)"
rm -f build/package/*.deb
(cd build/package && cpack -G DEB | grep 'package:')
# lintian only warns that it runs as root.
lintian --fail-on error --tag-display-limit 0 build/package/*.deb 2>&1 | grep -v 'root privileges' || true
lintian --fail-on error build/package/*.deb >/dev/null 2>&1 || { echo "package: lintian found errors" >&2; exit 1; }
ls build/package/*.deb
