#!/usr/bin/env bash
# Installs the browser build's tool chain (Debian's emscripten, chromium, node/npm) and compiles
# the C libraries the game needs for WebAssembly from their Debian source packages.
#
# Each library is fetched with `apt-get source` (a deb-src entry is added when missing), built
# with emcmake/emconfigure as a static library and installed into
#   $QV_WASM_CACHE/<package>-<debian version>/      (default ~/.cache/quorvelle-wasm)
# so a library is rebuilt only when its Debian version changes. Emscripten's own "ports"
# download from outside and are never used. At the end every library is merged into
#   $QV_WASM_CACHE/sysroot-<hash of all versions>/
# and its path is written to $QV_WASM_CACHE/sysroot (the web build reads it).
#
# QV_WEB_JOBS (default 6) jobs per library build. Prints each build's time.
set -euo pipefail

CACHE=${QV_WASM_CACHE:-$HOME/.cache/quorvelle-wasm}
JOBS=${QV_WEB_JOBS:-6}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
# Debian's emscripten ships its system libraries prebuilt in a frozen cache: leave EM_CACHE unset.
mkdir -p "$CACHE"

if [ "$(id -u)" -eq 0 ]; then SUDO=(); elif command -v sudo >/dev/null 2>&1; then SUDO=(sudo); else
  echo "install-web-deps: need root or sudo" >&2; exit 1; fi

# --- tool chain -------------------------------------------------------------------------------
PACKAGES=(emscripten chromium nlohmann-json3-dev nodejs npm dpkg-dev cmake ninja-build pkg-config tcl python3 xz-utils)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# The machine's node may come from elsewhere (then npm is part of it).
if command -v node >/dev/null && command -v npm >/dev/null; then
  tmp=(); for p in "${missing[@]}"; do case $p in nodejs|npm) ;; *) tmp+=("$p");; esac; done
  missing=("${tmp[@]}")
fi

# deb-src entry for `apt-get source`.
need_update=0
if ! grep -rqs "deb-src" /etc/apt/sources.list /etc/apt/sources.list.d/ && \
   ! grep -rqs "^Types:.*deb-src" /etc/apt/sources.list.d/; then
  echo "install-web-deps: adding a deb-src entry"
  "${SUDO[@]}" tee /etc/apt/sources.list.d/quorvelle-src.sources >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  need_update=1
fi
if [ ${#missing[@]} -gt 0 ] || [ $need_update -eq 1 ]; then
  "${SUDO[@]}" apt-get update
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "install-web-deps: installing ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive "${SUDO[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

# --- libraries --------------------------------------------------------------------------------
srcver() {  # the candidate source version of a Debian source package
  apt-cache showsrc --only-source "$1" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -V | tail -1
}

PREFIXES=()     # the prefixes built so far, for the next library to find
KEYS=()


pc_path() { local p out=""; for p in "${PREFIXES[@]:-}"; do [ -n "$p" ] && out="$out:$p/lib/pkgconfig:$p/share/pkgconfig"; done; echo "${out#:}"; }

# build NAME SRCPKG KIND [cmake args...]: KIND is cmake or a shell function name.
build() {
  local name=$1 pkg=$2 kind=$3; shift 3
  local ver; ver=$(srcver "$pkg")
  if [ -z "$ver" ]; then echo "install-web-deps: no source version for $pkg (deb-src missing?)" >&2; exit 1; fi
  local safe=${ver//[:~]/_}
  local prefix="$CACHE/$name-$safe"
  KEYS+=("$name-$safe")
  if [ -f "$prefix/.built" ]; then
    echo "install-web-deps: $name $ver cached"
    PREFIXES+=("$prefix"); return 0
  fi
  local work="$CACHE/src/$name-$safe"
  rm -rf "$work" "$prefix"; mkdir -p "$work"
  (cd "$work" && apt-get source --only-source -q "$pkg=$ver" >/dev/null 2>"$work/fetch.log") || {
    cat "$work/fetch.log" >&2; exit 1; }
  local src; src=$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -1)
  local t0; t0=$(date +%s)
  echo "install-web-deps: building $name $ver"
  if [ "$kind" = cmake ]; then
    local joined incs="" p
    joined=$(IFS=';'; echo "${PREFIXES[*]:-}")
    # A library's headers may include another's (vorbis includes ogg) without naming its path.
    for p in "${PREFIXES[@]:-}"; do [ -n "$p" ] && incs="$incs -I$p/include"; done
    (cd "$src" && PKG_CONFIG_LIBDIR="$(pc_path)" emcmake cmake -S . -B build-wasm -G Ninja \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
        -DCMAKE_POLICY_DEFAULT_CMP0074=NEW -DCMAKE_PREFIX_PATH="$joined" -DCMAKE_FIND_ROOT_PATH="$joined" \
        -DCMAKE_C_FLAGS="${incs# }" "$@" >"$work/configure.log" 2>&1 &&
      cmake --build build-wasm -j "$JOBS" >"$work/build.log" 2>&1 &&
      cmake --install build-wasm >"$work/install.log" 2>&1) || {
        echo "install-web-deps: $name failed, logs in $work" >&2; tail -n 30 "$work"/*.log >&2; exit 1; }
  else
    (cd "$src" && "$kind" "$prefix" "$work") || {
        echo "install-web-deps: $name failed, logs in $work" >&2; tail -n 30 "$work"/*.log >&2; exit 1; }
  fi
  touch "$prefix/.built"
  echo "install-web-deps: $name built in $(( $(date +%s) - t0 )) s"
  rm -rf "$work"
  PREFIXES+=("$prefix")
}

# zlib: Debian's tarball lacks the Windows resource file that its CMake build names.
build_zlib() {  # (commands chained with &&: set -e does not hold inside a `||` test)
  local prefix=$1 work=$2
  emconfigure ./configure --static --prefix="$prefix" >"$work/configure.log" 2>&1 &&
    emmake make -j "$JOBS" libz.a >"$work/build.log" 2>&1 &&
    emmake make install >"$work/install.log" 2>&1
}

# SQLite: the amalgamation is generated with the host compiler and tclsh, then compiled by emcc.
build_sqlite() {
  local prefix=$1 work=$2
  mkdir -p host "$prefix/lib/pkgconfig" "$prefix/include" &&
    (cd host && ../configure >"$work/configure.log" 2>&1 && make -j "$JOBS" sqlite3.c >"$work/build.log" 2>&1) &&
    emcc -O2 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=0 -c host/sqlite3.c -o host/sqlite3.o >>"$work/build.log" 2>&1 &&
    emar rcs "$prefix/lib/libsqlite3.a" host/sqlite3.o &&
    cp host/sqlite3.h host/sqlite3ext.h "$prefix/include/" &&
    printf 'prefix=%s\nName: sqlite3\nDescription: SQLite\nVersion: 3\nLibs: -L${prefix}/lib -lsqlite3\nCflags: -I${prefix}/include\n' "$prefix" >"$prefix/lib/pkgconfig/sqlite3.pc"
}

build zlib zlib build_zlib
build libpng libpng1.6 cmake -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_BUILD_ZLIB=OFF
build libjpeg libjpeg-turbo cmake -DENABLE_SHARED=OFF -DWITH_SIMD=0 -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF \
  -DHAVE_SIZE_T=TRUE -DSIZE_T=4 -DHAVE_UNSIGNED_LONG=TRUE -DUNSIGNED_LONG=4
# CMake's type-size checks read the compiled test program, which emscripten splits into .js and
# .wasm, so they come out empty: the sizes of wasm32 are given instead.
SIZES=()
for t in INT16:2 UINT16:2 U_INT16:2 INT32:4 UINT32:4 U_INT32:4 INT64:8 SHORT:2 INT:4 LONG:4 LONG_LONG:8; do
  SIZES+=("-DHAVE_${t%%:*}_SIZE=TRUE" "-D${t%%:*}_SIZE=${t##*:}")
done
build libogg libogg cmake -DINSTALL_DOCS=OFF "${SIZES[@]}"
build libvorbis libvorbis cmake
build freetype freetype cmake -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_BZIP2=ON \
  -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON
build chipmunk chipmunk cmake -DBUILD_DEMOS=OFF -DBUILD_SHARED=OFF -DBUILD_STATIC=ON -DINSTALL_STATIC=ON
build pugixml pugixml cmake -DPUGIXML_BUILD_TESTS=OFF
build sqlite sqlite3 build_sqlite
build sdl2 libsdl2 cmake -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF
build sdl2_image libsdl2-image cmake -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_SAMPLES=OFF \
  -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=ON -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF \
  -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_QOI=OFF
build sdl2_mixer libsdl2-mixer cmake -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_SAMPLES=OFF \
  -DSDL2MIXER_VORBIS=VORBISFILE -DSDL2MIXER_VORBIS_VORBISFILE_SHARED=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
  -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_WAVPACK=OFF
build sdl2_ttf libsdl2-ttf cmake -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF

# --- merged sysroot ---------------------------------------------------------------------------
KEYS+=("nlohmann-json-$(dpkg-query -W -f='${Version}' nlohmann-json3-dev)")
key=$(printf '%s\n' "${KEYS[@]}" | sha1sum | cut -c1-12)
root="$CACHE/sysroot-$key"
if [ ! -f "$root/.built" ]; then
  rm -rf "$root"; mkdir -p "$root"
  for p in "${PREFIXES[@]}"; do cp -a "$p"/. "$root"/; done
  rm -f "$root/.built"
  # nlohmann-json is header-only: Debian's headers and CMake package serve both builds.
  mkdir -p "$root/include" "$root/share/cmake"
  cp -a /usr/include/nlohmann "$root/include/"
  cp -a /usr/share/cmake/nlohmann_json "$root/share/cmake/"
  # SDL's image, mixer and font libraries install no pkg-config file when built static.
  pc() {  # NAME REQUIRES.PRIVATE
    printf 'prefix=%s\nlibdir=${prefix}/lib\nincludedir=${prefix}/include\nName: %s\nDescription: %s\nVersion: 2\nRequires: sdl2\nRequires.private: %s\nLibs: -L${libdir} -l%s\nCflags: -I${includedir}/SDL2\n' \
      "$root" "$1" "$1" "$2" "$1" >"$root/lib/pkgconfig/$1.pc"
  }
  pc SDL2_image "libpng libjpeg"
  pc SDL2_mixer "vorbisfile"
  pc SDL2_ttf "freetype2"
  # pkg-config files name their own prefixes; point them at the merged one.
  find "$root" -name '*.pc' -exec sed -i -E "s#^prefix=.*#prefix=$root#" {} +
  for p in "${PREFIXES[@]}"; do
    find "$root" \( -name '*.pc' -o -name '*.cmake' \) -exec sed -i "s#$p#$root#g" {} +
  done
  touch "$root/.built"
fi
echo "$root" >"$CACHE/sysroot"
echo "install-web-deps: libraries in $root"
