#!/usr/bin/env bash
# The browser tests: builds the web version, the native game (for the screenshot comparison) and the
# score server (scores.test.js starts its own), installs playwright-core from tests/web's lock file,
# and runs tests/web/*.test.js in Debian's chromium. Each test file serves build/web/site itself on a
# free loopback port and stops it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/web-site.sh
cmake --preset default >/dev/null
cmake --build --preset default --target tremor tremor-scores
./scripts/web-npm.sh
cd tests/web
exec node --test --test-concurrency=1 "$@" ./*.test.js
