#!/usr/bin/env bash
# Builds the optimised preset, runs every benchmark, and writes the results tables into bench/README.md
# (only its part between the markers; the sections written by hand stay).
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
# The big cities are timed over the quakes of their first five seeds only; their instructions are
# counted over all of them below.
run game_bench --benchmark_filter='QuakeFrame|DrawFrame|LoadScene|BigCityFrame/[0-9]+/[1-5]/|QuakeCycle' \
  --benchmark_repetitions=3
# Instructions, which shared machines do not disturb: callgrind collects only inside the measured
# frames (measuredPlainFrame, measuredTapFrame) of one run of each benchmark; the inclusive counts
# per function go to $out/<name>.callgrind.txt for scripts/bench_table.py.
if ! command -v valgrind >/dev/null 2>&1; then
  if [ "$(id -u)" -eq 0 ]; then sudo_cmd=(); else sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends valgrind
fi
count() {
  local name=$1 filter=$2
  echo "== instructions $name"
  valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*measuredPlainFrame*' \
    --toggle-collect='*measuredTapFrame*' --callgrind-out-file="$out/$name.callgrind" \
    ./build/default/bench/game_bench --benchmark_filter="$filter" --benchmark_format=json \
    --benchmark_out="$out/$name.counted.json" >/dev/null 2>"$out/$name.valgrind.log"
  callgrind_annotate --inclusive=yes --threshold=100 "$out/$name.callgrind" >"$out/$name.callgrind.txt"
  callgrind_annotate --threshold=100 "$out/$name.callgrind" >"$out/$name.callgrind.self.txt"
}
for arg in 0 1; do
  count "QuakeFrame-$arg" "^QuakeFrame/$arg/"
  count "PlayerQuakeFrame-$arg" "^PlayerQuakeFrame/$arg/"
done
# The big cities' quakes, 40 / size of them for each size, eight counted side by side.
for times in 1 2 4 8; do
  for ((seed = 1; seed <= 40 / times; seed++)); do
    while (($(jobs -rp | wc -l) >= 8)); do wait -n; done
    count "BigCityFrame-$times-$seed" "^BigCityFrame/$times/$seed/" &
  done
done
while (($(jobs -rp | wc -l) > 0)); do wait -n; done
echo "== game_bench ManyQuakes"; ./build/default/bench/game_bench \
  --benchmark_filter=ManyQuakes --benchmark_format=json --benchmark_out="$out/game_bench_memory.json" >/dev/null
run host_bench --benchmark_repetitions=5
run physics_bench
run render_bench
python3 scripts/bench_table.py "$out" bench/README.md
cat bench/README.md
