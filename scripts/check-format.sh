#!/usr/bin/env bash
# Checks that every C++ source follows .clang-format; with --fix, formats them in place.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
if ! clang-format --dry-run --Werror "${files[@]}" 2>/tmp/tremor-format.$$; then
  grep -m 20 "error:" /tmp/tremor-format.$$ >&2 || true
  rm -f /tmp/tremor-format.$$
  echo "check-format: sources differ from .clang-format; run ./scripts/check-format.sh --fix" >&2
  exit 1
fi
rm -f /tmp/tremor-format.$$
echo "check-format: ${#files[@]} sources follow .clang-format"
