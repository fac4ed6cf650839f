#!/usr/bin/env bash
# Builds the browser build's libraries (SDL2, SDL2_ttf with FreeType and HarfBuzz, Box2D, SQLite,
# zlib) with Debian's emscripten from Debian's own source packages, into a cache folder keyed by
# their versions, emcc's and the recipe below. With the cache full it only prints the folder.
#
#   scripts/web-deps.sh          prints the prefix (include/ and lib/) on its last line
#
# emscripten's own ports download their sources, so they are never used: the game links these
# libraries by path.
set -euo pipefail
cd "$(dirname "$0")/.."

# One source version per library: the versions bookworm serves. zlib's security update has no
# source in the archive, so the release version is taken.
sources=(
  libsdl2=2.26.5+dfsg-1
  libsdl2-ttf=2.20.1+dfsg-2
  freetype=2.12.1+dfsg-5+deb12u4
  harfbuzz=6.0.0+dfsg-3
  box2d=2.4.1-3
  sqlite3=3.40.1-2+deb12u2
  zlib=1:1.2.13.dfsg-1
)

# emcc needs acorn, which Debian installs as a shared Node module.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# Raise when the way the libraries are built changes (flags, options), so that the cache is rebuilt.
recipe=1
emcc_version=$(emcc -dumpversion)
key=$(printf '%s\n' "${sources[@]}" "emcc $emcc_version" "recipe $recipe" | sha256sum | cut -c1-16)
caches=${XDG_CACHE_HOME:-$HOME/.cache}/tremor/web-deps
cache=$caches/$key
if [ -f "$cache/done" ]; then
  echo "$cache"
  exit 0
fi
# One build at a time (two checkouts may share the cache); the one that waited may find it done.
mkdir -p "$caches"
exec 9>"$caches/.lock"
flock 9
if [ -f "$cache/done" ]; then
  echo "$cache"
  exit 0
fi
# A build cut short leaves a folder without "done": of no use to anyone.
for old in "$caches"/*/; do
  if [ -d "$old" ] && [ ! -f "$old/done" ]; then rm -rf "$old"; fi
done

if [ "$(id -u)" -eq 0 ]; then
  sudo_cmd=()
elif command -v sudo >/dev/null 2>&1; then
  sudo_cmd=(sudo)
else
  sudo_cmd=()
fi

# Source entries for the suites the machine already uses, in a file of ours.
src_list=/etc/apt/sources.list.d/tremor-web-src.sources
if [ ! -f "$src_list" ]; then
  if [ "$(id -u)" -ne 0 ] && [ ${#sudo_cmd[@]} -eq 0 ]; then
    echo "web-deps: $src_list is missing, and there is no root or sudo to add it" >&2
    exit 1
  fi
  echo "web-deps: adding Debian source entries in $src_list" >&2
  "${sudo_cmd[@]}" tee "$src_list" >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tremor-web-deps.XXXXXX")
trap 'rm -rf "$work"' EXIT
# Installed in place, so that the libraries' own CMake files name their real folder; "done" is written
# last, so that a build cut short is started afresh.
prefix=$cache
rm -rf "$prefix"
mkdir -p "$prefix"

echo "web-deps: fetching sources" >&2
(cd "$work" && apt-get source -qq --download-only "${sources[@]}" >/dev/null 2>&1) ||
  (cd "$work" && apt-get source -q --download-only "${sources[@]}")
for dsc in "$work"/*.dsc; do
  (cd "$work" && dpkg-source -q -x --no-check "$dsc" >/dev/null)
done
src() { ls -d "$work/$1"-[0-9]*/ | head -n1; }

# Without fused multiply-add contraction the physics computes the same floats as the desktop build.
flags="-O2 -ffp-contract=off"
cmake_common=(-G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_POLICY_DEFAULT_CMP0074=NEW)
jobs=${WEB_DEPS_JOBS:-4}

build_cmake() { # name source-dir cmake-args...
  local name=$1 dir=$2
  shift 2
  echo "web-deps: building $name" >&2
  emcmake cmake -S "$dir" -B "$work/build-$name" "${cmake_common[@]}" "$@" >"$work/$name.log" 2>&1 &&
    cmake --build "$work/build-$name" -j "$jobs" >>"$work/$name.log" 2>&1 &&
    cmake --install "$work/build-$name" >>"$work/$name.log" 2>&1 ||
    { tail -n 40 "$work/$name.log" >&2; echo "web-deps: $name failed" >&2; exit 1; }
}

# zlib's CMake file names a Windows resource that Debian's source leaves out: its few C files are
# compiled here.
echo "web-deps: building zlib" >&2
zlib=$(src zlib)
mkdir -p "$work/build-zlib" "$prefix/include" "$prefix/lib"
for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees \
  uncompr zutil; do
  emcc $flags -DHAVE_UNISTD_H -DHAVE_STDARG_H -c "$zlib/$c.c" -o "$work/build-zlib/$c.o"
done
emar rcs "$prefix/lib/libz.a" "$work"/build-zlib/*.o
cp "$zlib/zlib.h" "$zlib/zconf.h" "$prefix/include/"

build_cmake box2d "$(src box2d)" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF

# With the zlib above: FreeType's own copy of it would define the same symbols.
build_cmake freetype "$(src freetype)" -DFT_REQUIRE_ZLIB=ON -DZLIB_LIBRARY="$prefix/lib/libz.a" \
  -DZLIB_INCLUDE_DIR="$prefix/include" -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
  -DFT_DISABLE_BROTLI=ON

build_cmake harfbuzz "$(src harfbuzz)" -DHB_HAVE_FREETYPE=ON -DHB_BUILD_SUBSET=OFF -DHB_BUILD_TESTS=OFF \
  -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF -DHB_HAVE_GOBJECT=OFF

# One thread: the game needs none, and threads would need special server headers.
build_cmake sdl2 "$(src libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF \
  -DSDL_THREADS=OFF

build_cmake sdl2_ttf "$(src libsdl2-ttf)" -DBUILD_SHARED_LIBS=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF \
  -DSDL2TTF_HARFBUZZ=ON -DSDL2TTF_INSTALL=ON -DSDL2_DIR="$prefix/lib/cmake/SDL2"

# SQLite's source package has no amalgamation: its own build writes it (with the machine's compiler
# and tclsh), then emcc compiles that one file. One thread, no loadable extensions, and no WAL: its
# index is shared memory, which the browser's file system does not share, so the stores keep the
# rollback journal there (a write is durable in the file when it returns, as with WAL).
echo "web-deps: building sqlite" >&2
sqlite=$(src sqlite3)
(cd "$sqlite" && ./configure -q >"$work/sqlite.log" 2>&1 && make -j "$jobs" sqlite3.c sqlite3.h >>"$work/sqlite.log" 2>&1) ||
  { tail -n 40 "$work/sqlite.log" >&2; echo "web-deps: sqlite failed" >&2; exit 1; }
emcc $flags -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_OMIT_WAL -c "$sqlite/sqlite3.c" -o "$work/sqlite3.o"
emar rcs "$prefix/lib/libsqlite3.a" "$work/sqlite3.o"
cp "$sqlite/sqlite3.h" "$prefix/include/"

printf '%s\n' "${sources[@]}" "emcc $emcc_version" >"$cache/done"
echo "$cache"
