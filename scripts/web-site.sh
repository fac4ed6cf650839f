#!/usr/bin/env bash
# Builds the browser version (scripts/web-build.sh) and assembles the static site in build/web/site:
# the page from web/, the module from build/web/out/, the page's string tables, the icons, and the
# service worker with the list of files it keeps offline. Prints what a first visit downloads.
# --no-build assembles from the module already built.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" != "--no-build" ]; then
  ./scripts/web-build.sh
fi
out=build/web/out
site=build/web/site
for f in tremor.js tremor.wasm tremor.data; do
  if [ ! -s "$out/$f" ]; then
    echo "web-site: $out/$f is missing (run ./scripts/web-build.sh)" >&2
    exit 1
  fi
done
icons=build/web/icons
if [ ! -s "$icons/icon-512.png" ] || [ scripts/web-icons.py -nt "$icons/icon-512.png" ]; then
  /usr/bin/python3 scripts/web-icons.py "$icons"
fi
rm -rf "$site.tmp"
mkdir -p "$site.tmp/icons" "$site.tmp/lang"
cp web/index.html web/tremor-page.js web/tremor.css web/manifest.webmanifest "$site.tmp/"
cp "$out/tremor.js" "$out/tremor.wasm" "$out/tremor.data" "$site.tmp/"
cp lang/*.json "$site.tmp/lang/"
cp "$icons"/*.png "$site.tmp/icons/"
/usr/bin/python3 - "$site.tmp" web/sw.js <<'PY'
import gzip, hashlib, json, os, sys

site, template = sys.argv[1], sys.argv[2]
files = sorted(os.path.relpath(os.path.join(d, f), site) for d, _, names in os.walk(site) for f in names)
digest = hashlib.sha256()
raw = packed = 0
for name in files:
    data = open(os.path.join(site, name), "rb").read()
    digest.update(name.encode() + b"\0" + data)
    raw += len(data)
    packed += len(gzip.compress(data, 9))
worker = open(template, encoding="utf-8").read()
worker = worker.replace("@CACHE@", "tremor-" + digest.hexdigest()[:16])
worker = worker.replace("['@FILES@']", json.dumps(["./"] + files))
open(os.path.join(site, "sw.js"), "w", encoding="utf-8").write(worker)
raw += len(worker)
packed += len(gzip.compress(worker.encode(), 9))
with open(os.path.join(site, "..", "first-visit.json"), "w") as f:
    json.dump({"files": len(files) + 1, "bytes": raw, "gzipBytes": packed}, f)
print("web-site: a first visit downloads %d files, %.2f MB, %.2f MB with gzip" % (len(files) + 1, raw / 1e6, packed / 1e6))
PY
rm -rf "$site"
mv "$site.tmp" "$site"
echo "web-site: $site"
