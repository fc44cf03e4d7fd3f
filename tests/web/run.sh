#!/usr/bin/env bash
# Runs one file of browser tests: tests/web/run.sh play|store|offline|screenshot|server,
# or the page's sound check (sounds: tools/web/page-sounds.js).
# Needs the built page (scripts/web.sh --build-only) and puppeteer-core
# (scripts/web.sh installs it); without them the tests are skipped (77),
# or fail when ZD_WEB_REQUIRED is set.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
page=${ZD_WEB_PAGE:-$here/../../build/web/page}
missing=""
[ -d "$here/node_modules/puppeteer-core" ] || missing="puppeteer-core (npm ci in tests/web)"
[ -f "$page/index.html" ] || missing="the page in $page (scripts/web.sh --build-only)"
if [ -n "$missing" ]; then
  echo "web tests: missing $missing" >&2
  if [ -n "${ZD_WEB_REQUIRED:-}" ]; then exit 1; fi
  exit 77
fi
if [ "$1" = sounds ]; then exec node "$here/../../tools/web/page-sounds.js" "$page"; fi
exec node --test --test-reporter=spec "$here/$1.test.js"
