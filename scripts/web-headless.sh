#!/usr/bin/env bash
# The headless runner built for Node: the flags, input files and JSON report of
# `tremor --headless`, on the machine's files. Builds it first when it is missing
# (scripts/web-build.sh).
#
#   scripts/web-headless.sh --headless --scene scene-main --frames 300 --watch scene
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runner=$root/build/web/cmake/app/web/tremor-headless.js
if [ ! -f "$runner" ]; then
  "$root/scripts/web-build.sh" >&2
fi
# The face the desktop build would find, so that screenshots match it.
export TREMOR_FONT=${TREMOR_FONT:-$(fc-match -f '%{file}' 'sans-serif:lang=zh-tw')}
exec node "$runner" "$@"
