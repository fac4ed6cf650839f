#!/usr/bin/env bash
# Writes build/web/font/tremor.ttf: the game's font (WenQuanYi Micro Hei) cut down to the characters
# the browser build can show or a player may type: printable ASCII, every character of the string
# tables and the scene files, Big5's punctuation and symbols, and its 5,401 frequent hanzi (level one).
# The full face is 5.2 MB; the cut is a small part of a first visit's download.
set -euo pipefail
cd "$(dirname "$0")/.."
source_font=${TREMOR_FONT_SOURCE:-/usr/share/fonts/truetype/wqy/wqy-microhei.ttc}
out=build/web/font/tremor.ttf
mkdir -p build/web/font
if [ ! -r "$source_font" ]; then
  echo "web-font: $source_font not found (install fonts-wqy-microhei)" >&2
  exit 1
fi
chars=build/web/font/chars.txt
/usr/bin/python3 - "$chars" lang/*.json scenes/*.json <<'PY'
import sys

out, sources = sys.argv[1], sys.argv[2:]
chars = {chr(c) for c in range(0x20, 0x7F)}
for path in sources:
    with open(path, encoding="utf-8") as f:
        chars.update(c for c in f.read() if ord(c) >= 0x80)


def big5(first, last):
    """The characters of the Big5 codes first..last (lead byte, trail byte), skipping unassigned codes."""
    found = set()
    for lead in range(first >> 8, (last >> 8) + 1):
        for trail in list(range(0x40, 0x7F)) + list(range(0xA1, 0xFF)):
            code = lead << 8 | trail
            if first <= code <= last:
                try:
                    found.add(bytes([lead, trail]).decode("big5"))
                except UnicodeDecodeError:
                    pass
    return found


symbols, hanzi = big5(0xA140, 0xA3BF), big5(0xA440, 0xC67E)
assert len(hanzi) == 5401, len(hanzi)
chars |= symbols | hanzi
chars.discard("\n")
with open(out, "w", encoding="utf-8") as f:
    f.write("".join(sorted(chars)))
print("web-font: %d characters (%d frequent hanzi)" % (len(chars), len(hanzi)))
PY
/usr/bin/python3 -m fontTools.subset "$source_font" --font-number=0 --text-file="$chars" \
  --output-file="$out.tmp" --layout-features='*' --name-IDs='*' --notdef-outline
mv "$out.tmp" "$out"
echo "web-font: $out, $(stat -c %s "$out") bytes"
