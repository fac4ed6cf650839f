#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it. Extra arguments go to the game
# (for example --headless --frames 300 --screenshot shot.png).
# --web [--port N] [--host H] builds the browser version and serves it on http://127.0.0.1:8080/.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
if [ "${1:-}" = "--web" ]; then
  shift
  port=8080 host=127.0.0.1
  while [ $# -gt 0 ]; do
    case "$1" in
      --port) port=${2:?--port needs a number}; shift 2 ;;
      --host) host=${2:?--host needs an address}; shift 2 ;;
      *) echo "play.sh --web: unknown option $1 (use --port N, --host H)" >&2; exit 2 ;;
    esac
  done
  if ! [[ "$port" =~ ^[0-9]+$ ]] || [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
    echo "play.sh --web: --port takes a number from 1 to 65535" >&2
    exit 2
  fi
  ./scripts/web-site.sh
  shown=$host
  if [ "$host" = "0.0.0.0" ]; then
    shown=$(hostname -I 2>/dev/null | awk '{print $1}')
    echo "Serving on every network address; on this machine: http://127.0.0.1:$port/"
  fi
  echo "Tremor: http://${shown:-127.0.0.1}:$port/"
  exec /usr/bin/python3 -m http.server "$port" --bind "$host" --directory build/web/site
fi
cmake --preset default >/dev/null
cmake --build --preset default --target tremor
exec ./build/default/app/tremor "$@"
