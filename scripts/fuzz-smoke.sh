#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each for a short while (30 s by default) from the committed
# corpus; any finding fails. Longer runs: scripts/fuzz-smoke.sh 600
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pids=()
for target in scene script store; do
  mkdir -p "$work/$target"
  cp tests/fuzz/corpus/"$target"/* "$work/$target/"
  ./build/fuzz/tests/fuzz/fuzz_"$target" -max_total_time="$seconds" -rss_limit_mb=2048 -max_len=65536 \
    -artifact_prefix="$work/" "$work/$target" >"$work/$target.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then
    status=1
    echo "fuzzer ${i} found a problem:"
    tail -n 30 "$work"/*.log
  fi
done
[ "$status" -eq 0 ] && echo "fuzz smoke: no findings in ${seconds} s per target"
exit "$status"
