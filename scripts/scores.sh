#!/usr/bin/env bash
# Builds tremor-scores and starts it on loopback (127.0.0.1:8787, or the port in SCORES_PORT), with
# an SQLite store in the data folder. With --redis, a redis-server of its own starts first on a free
# loopback port, in its own folder under the data folder, with an fsync on every write, and stops
# when the server does. Other arguments go to tremor-scores (for example --address-rate 200).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target tremor-scores
data="${XDG_DATA_HOME:-$HOME/.local/share}/Tremor/Tremor"
mkdir -p "$data"
store="sqlite:$data/scores.db"
if [ "${1:-}" = "--redis" ]; then
  shift
  mkdir -p "$data/redis"
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  redis-server --bind 127.0.0.1 --port "$port" --dir "$data/redis" --appendonly yes --appendfsync always \
    --save "" --daemonize no --logfile "$data/redis/redis.log" &
  redis_pid=$!
  trap 'kill "$redis_pid" 2>/dev/null; wait "$redis_pid" 2>/dev/null' EXIT
  for _ in $(seq 50); do
    if redis-cli -h 127.0.0.1 -p "$port" ping >/dev/null 2>&1; then break; fi
    sleep 0.1
  done
  store="redis://127.0.0.1:$port"
fi
./build/default/server/tremor-scores --listen "127.0.0.1:${SCORES_PORT:-8787}" --store "$store" "$@"
