#!/usr/bin/env bash
# The desktop build's headless runner and the browser build's (on Node) give the same report, byte
# for byte, for one scripted magnitude-10 quake in "scene-main" with the train: the physics and the
# game compute the same floats in both builds.
#
#   tests/web/same_report.sh [NATIVE_TREMOR]   (default: build/default/app/tremor)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
native=${1:-$root/build/default/app/tremor}
if [ ! -x "$native" ]; then
  echo "same_report: no desktop build at $native (cmake --build --preset default)" >&2
  exit 2
fi
"$root/scripts/web-build.sh" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Shaken as hard as a hand can, left and right every frame, for 20 seconds; then 10 calm seconds.
for ((f = 0; f < 600; ++f)); do
  if ((f % 2)); then echo "$f accel 1.2"; else echo "$f accel -1.2"; fi
done >"$work/quake.input"
echo "600 accel 0" >>"$work/quake.input"
args=(--headless --scene scene-main --seed 7 --now 2026-01-01T12:00:00 --frames 900 --input "$work/quake.input"
  --watch "Main Camera:UI.maxEQ" --watch "tag:fix" --watch "tag:bridge" --watch "energy:energy.energyF"
  --watch "gold:gold.repairGold" --watch "TrainGroup(Clone)/train-01:position"
  --watch "TrainGroup(Clone)/train-04:position")

"$native" "${args[@]}" --data "$work/native" >"$work/native.json"
"$root/scripts/web-headless.sh" "${args[@]}" --data "$work/wasm" >"$work/wasm.json"
if ! grep -q '"Main Camera:UI.maxEQ": 10' "$work/native.json"; then
  echo "same_report: the scripted quake did not reach magnitude 10" >&2
  exit 1
fi
if cmp -s "$work/native.json" "$work/wasm.json"; then
  echo "same_report: the desktop and browser builds' reports are the same ($(wc -c <"$work/native.json") bytes)"
  exit 0
fi
echo "same_report: the reports differ (desktop <, browser >):" >&2
diff <(tr ',' '\n' <"$work/native.json") <(tr ',' '\n' <"$work/wasm.json") | head -n 40 >&2
exit 1
