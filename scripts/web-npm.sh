#!/usr/bin/env bash
# Installs the browser tests' and benchmark's npm packages (playwright-core, from tests/web's lock
# file) when they are missing or older than the lock. It drives Debian's chromium: no browser is downloaded.
set -euo pipefail
cd "$(dirname "$0")/../tests/web"
if [ ! -d node_modules/playwright-core ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --ignore-scripts
fi
