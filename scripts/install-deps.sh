#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Tremor needs.
# Skips what is already installed; runs apt-get update at most once; works as root or through sudo.
set -euo pipefail

packages=(
  g++ cmake make pkg-config git
  libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev
  libbox2d-dev libsqlite3-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libimgui-dev libfontconfig-dev fonts-wqy-microhei zlib1g-dev libmimalloc-dev
  python3 xvfb xauth
  python3-jsonschema
  clang libclang-rt-14-dev clang-format
  libcpp-httplib-dev libhiredis-dev libssl-dev openssl redis-server
  emscripten nodejs dpkg-dev tcl fontconfig
  chromium python3-fonttools
)
# npm comes with nodejs from other sources than Debian; Debian's own package only where it is missing.
command -v npm >/dev/null 2>&1 || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  sudo_cmd=()
elif command -v sudo >/dev/null 2>&1; then
  sudo_cmd=(sudo)
else
  echo "install-deps: missing packages (${missing[*]}) and no root or sudo to install them" >&2
  exit 1
fi

echo "install-deps: installing ${missing[*]}"
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
