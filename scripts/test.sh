#!/usr/bin/env bash
# Installs what is missing, checks the formatting and the scene files, builds both presets
# (optimised, and with address and undefined-behaviour sanitizers) and runs every test in each, then
# the browser tests (tests/web, in Debian's chromium) and a short run of each fuzzer.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/check-format.sh
# Scene files: up to date, expanding to the generator's trees, and valid against scenes/scene.schema.json.
python3 scenes/gen/build.py --check
for preset in default asan; do
  echo "== $preset =="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done
echo "== browser build =="
# The web libraries come from the cache after the first run (scripts/web-deps.sh).
tests/web/same_report.sh build/default/app/tremor
echo "== browser =="
./scripts/web-test.sh
echo "== fuzz smoke =="
./scripts/fuzz-smoke.sh 30
