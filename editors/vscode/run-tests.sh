#!/bin/sh
# The grammar's test, with the npm packages of the lock file. Skips (77)
# when node is missing or the packages cannot be installed (no registry).
here=$(cd "$(dirname "$0")" && pwd)
command -v node >/dev/null 2>&1 || { echo "node not installed: skipped"; exit 77; }
cd "$here" || exit 1
if [ ! -d node_modules/vscode-textmate ] || [ ! -d node_modules/vscode-oniguruma ]; then
  command -v npm >/dev/null 2>&1 || { echo "npm not installed: skipped"; exit 77; }
  timeout 300 npm ci --no-audit --no-fund >npm-ci.log 2>&1 || { echo "npm ci failed (see npm-ci.log): skipped"; exit 77; }
fi
exec node test/grammar.test.js
