#!/usr/bin/env bash
# The web interface: lint, type check, unit tests, production build, browser tests.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
cd "$top/frontend"

npx eslint .
npx tsc -b
npx vitest run
npx vite build
if [ -f e2e/run.mjs ]; then
  # Bounded: the runner stops its servers and browser itself; the timeout is a backstop.
  timeout -k 10 1200 node e2e/run.mjs
fi

# The development agent server that the page and the shell's end-to-end tests talk to.
cd "$top/tests/fixtures/agent-server"
timeout -k 5 120 node --test test/
