#!/usr/bin/env bash
# Installs the browser tests' npm packages (puppeteer-core, no browser of its
# own: the tests drive Debian's Chromium) when the lock file changed.
set -euo pipefail
cd "$(dirname "$0")"
stamp=node_modules/.zd-lock
want=$(sha256sum package-lock.json | cut -d' ' -f1)
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then exit 0; fi
npm ci --no-audit --no-fund --loglevel=error
echo "$want" >"$stamp"
