#!/usr/bin/env bash
# Builds the optimised preset, runs every benchmark, and writes the results table to bench/README.md.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
out=build/default/bench-results
mkdir -p "$out"
run() {
  local name=$1
  shift
  echo "== $name $*"
  ./build/default/bench/"$name" --benchmark_format=json --benchmark_out="$out/$name.json" "$@" >/dev/null
}
run game_bench --benchmark_filter='QuakeFrame|DrawFrame|LoadScene|BigCityFrame|QuakeCycle' --benchmark_repetitions=3
echo "== game_bench ManyQuakes"; ./build/default/bench/game_bench \
  --benchmark_filter=ManyQuakes --benchmark_format=json --benchmark_out="$out/game_bench_memory.json" >/dev/null
run host_bench --benchmark_repetitions=5
run physics_bench
run render_bench
python3 scripts/bench_table.py "$out" > bench/README.md
cat bench/README.md
