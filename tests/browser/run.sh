#!/bin/sh
# The route viewer's browser tests: installs the locked packages (npm ci)
# and runs viewer_test.mjs in Debian's Chromium. Skips (77) when node,
# Chromium or the packages cannot be had.
#   run.sh PROGRAM EXAMPLES_VALLE WRITE_LARGEST OUT_DIR
here=$(cd "$(dirname "$0")" && pwd)
chromium=${CHROMIUM:-/usr/bin/chromium}
command -v node >/dev/null || { echo "skipped: no node"; exit 77; }
[ -x "$chromium" ] || { echo "skipped: no Chromium at $chromium (Debian: chromium)"; exit 77; }
cd "$here" || exit 2
if [ ! -d node_modules/puppeteer-core ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  command -v npm >/dev/null || { echo "skipped: no npm"; exit 77; }
  npm ci --no-audit --no-fund --loglevel=error || { echo "skipped: npm ci failed"; exit 77; }
fi
mkdir -p "$4"
CHROMIUM=$chromium exec node viewer_test.mjs "$@"
