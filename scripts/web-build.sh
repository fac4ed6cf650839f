#!/usr/bin/env bash
# Builds the browser game into build/web/out/: tremor.js, tremor.wasm and tremor.data (the scenes,
# lang/, config/ and the font, at /tremor in the game's file system), and the headless runner for
# Node that scripts/web-headless.sh runs. The libraries come from scripts/web-deps.sh's cache.
set -euo pipefail
cd "$(dirname "$0")/.."

# emcc needs acorn, which Debian installs as a shared Node module.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
TREMOR_WEB_DEPS=$(./scripts/web-deps.sh | tail -n1)
# The face the desktop build draws with, cut to the characters the game shows or a player types.
./scripts/web-font.sh
TREMOR_WEB_FONT=$PWD/build/web/font/tremor.ttf
export TREMOR_WEB_DEPS TREMOR_WEB_FONT

cmake --preset web >/dev/null
cmake --build --preset web
mkdir -p build/web/out
for f in tremor.js tremor.wasm tremor.data; do
  cp "build/web/cmake/app/web/$f" build/web/out/
done
echo "web-build: build/web/out/ holds tremor.js, tremor.wasm and tremor.data"
