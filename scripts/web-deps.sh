#!/usr/bin/env bash
# Builds the browser build's C libraries for WebAssembly from Debian's source
# packages, into a cache outside the tree. Emscripten's own ports download from
# the internet, so we never use them.
#
#   prefix=$(scripts/web-deps.sh | tail -1)
#
# Progress goes to stderr; the last line of stdout is the prefix. The cache
# folder's name carries a hash of this script and of the emscripten version, so
# changing either builds afresh instead of reusing stale libraries.
set -euo pipefail

script=$(readlink -f "${BASH_SOURCE[0]}")
emcc_version=$(emcc -dumpversion)
key_input="$(cat "$script")
$emcc_version $(dpkg-query -W -f='${Version}' emscripten 2>/dev/null || true)"
key="emcc-$emcc_version-$(printf '%s' "$key_input" | sha256sum | cut -c1-12)"
CACHE="${ZD_WEB_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/zombie-defence/web-deps}/$key"
prefix="$CACHE/prefix"
stamp="$CACHE/stamp"

say() { echo "web-deps: $*" >&2; }

[ -f "$stamp" ] && { echo "$prefix"; exit 0; }

mkdir -p "$CACHE"
# Two builds at once would wipe each other's folders.
exec 9>"$CACHE/lock"
flock 9
[ -f "$stamp" ] && { echo "$prefix"; exit 0; }

# A run that failed or was cut short leaves half a prefix: start again clean.
rm -rf "$CACHE"/{apt,src,build,prefix,logs,tmp}
mkdir -p "$CACHE"/{src,build,logs,tmp} "$prefix"
njobs=$(nproc)
say "building into $CACHE with $njobs jobs"

# step NAME COMMAND...: runs the command with its output in NAME's log and
# prints one line with its time; on failure names the step and its log.
step() {
  local name=$1 log="$CACHE/logs/$1.log" start=$SECONDS
  shift
  # In the background, so that errexit still holds inside the step.
  ("$@") >"$log" 2>&1 &
  if ! wait $!; then
    say "$name FAILED after $((SECONDS - start)) s; log: $log"
    tail -n 15 "$log" | sed 's/^/  | /' >&2
    exit 1
  fi
  say "$(printf '%-13s %4d s' "$name" $((SECONDS - start)))"
}

# --- Debian's source packages, through an apt configuration of our own -------
apt_dir="$CACHE/apt"
packages=(zlib libpng1.6 freetype sqlite3 cjson libsdl2 libsdl2-ttf libsdl2-image libsdl2-mixer)

# The machine's stanzas with their Types turned into deb-src: same mirrors,
# suites, components and keys.
write_sources() {
  local machine=/etc/apt/sources.list.d/debian.sources
  awk '/^#/ { next } /^Types:/ { print "Types: deb-src"; next } { print }' "$machine" \
    > "$apt_dir/etc/sources.list.d/debian-src.sources"
  grep -q '^URIs:' "$apt_dir/etc/sources.list.d/debian-src.sources" ||
    { echo "no URIs in $machine"; return 1; }
}

fetch_sources() {
  mkdir -p "$apt_dir"/{etc/sources.list.d,etc/apt.conf.d,etc/preferences.d,state/lists/partial,cache/archives/partial,download}
  touch "$apt_dir/etc/sources.list"
  write_sources
  # Reading no apt.conf.d of the machine keeps its hooks off our folders.
  cat >"$apt_dir/apt.conf" <<EOF
Dir::Etc::main "/dev/null";
Dir::Etc::parts "$apt_dir/etc/apt.conf.d";
Dir::Etc::sourcelist "$apt_dir/etc/sources.list";
Dir::Etc::sourceparts "$apt_dir/etc/sources.list.d";
Dir::Etc::preferencesparts "$apt_dir/etc/preferences.d";
Dir::State "$apt_dir/state";
Dir::State::status "/dev/null";
Dir::Cache "$apt_dir/cache";
EOF
  export APT_CONFIG="$apt_dir/apt.conf"
  apt-get update
  (cd "$apt_dir/download" && apt-get source --download-only "${packages[@]}")
  local p dsc
  for p in "${packages[@]}"; do
    dsc=$(ls "$apt_dir/download/${p}"_*.dsc)
    dpkg-source -x "$dsc" "$CACHE/src/$p"
    basename "$dsc" .dsc >>"$CACHE/versions"
  done
}
step sources fetch_sources

# --- The emscripten environment ------------------------------------------------
# Debian's emscripten cache (its prebuilt libc and friends) is frozen: emcc only
# reads it, so EM_CACHE can stay. emcc's temporary files go here rather than /tmp.
export TMPDIR="$CACHE/tmp"
# The optimizer needs Debian's acorn, which node does not find by itself.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
# -O2 goes to the libraries' own compiles only: CMake's checks link at -O0,
# which skips the optimizer and keeps configuring quick.
unset CFLAGS CXXFLAGS LDFLAGS CPPFLAGS
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH=

# cmake_lib NAME CMAKE-ARGS...: configure, build and install one CMake project.
cmake_lib() {
  local name=$1
  shift
  emcmake cmake -G Ninja -S "$CACHE/src/$name" -B "$CACHE/build/$name" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@"
  cmake --build "$CACHE/build/$name" -j "$njobs"
  cmake --install "$CACHE/build/$name"
}

build_zlib() {
  # Debian's tarball lacks a file zlib's CMake wants; its configure is fine.
  cd "$CACHE/src/zlib"
  CFLAGS=-O2 emconfigure ./configure --static --prefix="$prefix"
  emmake make -j "$njobs" install
}

build_libpng() {
  cmake_lib libpng1.6 -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF \
    -DPNG_HARDWARE_OPTIMIZATIONS=OFF -Dld-version-script=OFF
}

build_freetype() {
  # The game's fonts are hinted TrueType outlines and nothing more. FreeType
  # registers only the modules its ftmodule.h lists, and the static link leaves
  # out the others' code: the PostScript, bitmap and compressed-font drivers,
  # the SDF and SVG renderers. Autofit stays for a glyph a font does not hint,
  # raster for monochrome text. The options off are for what none of the fonts
  # has: variations, colour layers, SVG glyphs, BDF properties, WOFF, gzip, LZW.
  local h="$CACHE/src/freetype/include/freetype/config" opt
  cat >"$h/ftmodule.h" <<'EOF'
FT_USE_MODULE( FT_Module_Class, autofit_module_class )
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, psnames_module_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
FT_USE_MODULE( FT_Renderer_Class, ft_raster1_renderer_class )
EOF
  for opt in FT_CONFIG_OPTION_USE_ZLIB FT_CONFIG_OPTION_USE_LZW FT_CONFIG_OPTION_SVG \
    TT_CONFIG_OPTION_GX_VAR_SUPPORT TT_CONFIG_OPTION_COLOR_LAYERS TT_CONFIG_OPTION_BDF; do
    grep -q "^#define $opt\$" "$h/ftoption.h" || { echo "ftoption.h has no '#define $opt'"; return 1; }
    sed -i "s|^#define $opt\$|/* #define $opt */|" "$h/ftoption.h"
  done
  cmake_lib freetype -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_PNG=ON
}

build_sqlite3() {
  # The amalgamation is generated by the host's tools, then compiled alone.
  command -v tclsh >/dev/null || { echo "sqlite3.c needs tclsh (Debian package tcl)"; return 1; }
  local b="$CACHE/build/sqlite3"
  mkdir -p "$b" && cd "$b"
  "$CACHE/src/sqlite3/configure" --disable-tcl
  make -j "$njobs" sqlite3.c
  emcc -O2 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -c sqlite3.c -o sqlite3.o
  emar rcs libsqlite3.a sqlite3.o
  install -Dm644 libsqlite3.a "$prefix/lib/libsqlite3.a"
  install -Dm644 -t "$prefix/include" sqlite3.h "$CACHE/src/sqlite3/src/sqlite3ext.h"
}

build_cjson() {
  cmake_lib cjson -DENABLE_CJSON_TEST=OFF -DENABLE_CJSON_UTILS=OFF -DENABLE_CUSTOM_COMPILER_FLAGS=OFF
}

build_sdl2() {
  # We build without pthreads, so SDL has no threads at all. The page asks SDL
  # for video, the renderer, audio, events and timers only: no controllers,
  # sensors, power, locale, URLs or paths, nor the drivers that run only when
  # named (dummy, offscreen, disk), nor YUV textures.
  local off=() s
  for s in JOYSTICK HAPTIC HIDAPI SENSOR POWER LOCALE MISC FILESYSTEM LOADSO DUMMYVIDEO OFFSCREEN \
    DUMMYAUDIO DISKAUDIO; do
    off+=("-DSDL_$s=OFF")
  done
  cmake_lib libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF \
    -DSDL_PTHREADS=OFF "${off[@]}" -DCMAKE_C_FLAGS=-DSDL_HAVE_YUV=0
}

# write_pc NAME PACKAGE REQUIRES: the satellites install a .pc file only when
# shared; the native build finds them through pkg-config.
write_pc() {
  local version
  version=$(sed -n "s/^$2_\([0-9.]*\).*/\1/p" "$CACHE/versions")
  cat >"$prefix/lib/pkgconfig/$1.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: $1
Description: $1, static, for WebAssembly
Version: $version
Requires: $3
Libs: -L\${libdir} -l$1
Cflags: -I\${includedir}/SDL2
EOF
}

build_sdl2_ttf() {
  cmake_lib libsdl2-ttf -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF
  write_pc SDL2_ttf libsdl2-ttf "sdl2 freetype2"
}

build_sdl2_image() {
  local off=() f
  for f in AVIF BMP GIF JPG JXL LBM PCX PNM QOI SVG TGA TIF WEBP XCF XPM XV; do
    off+=("-DSDL2IMAGE_$f=OFF")
  done
  cmake_lib libsdl2-image -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
    -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_PNG=ON "${off[@]}"
  write_pc SDL2_image libsdl2-image "sdl2 libpng16 zlib"
}

build_sdl2_mixer() {
  # The page's sounds are Ogg Vorbis; stb_vorbis ships inside SDL_mixer's own
  # sources, so no libvorbis. WAV stays for anything not yet converted.
  cmake_lib libsdl2-mixer -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
    -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF \
    -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_WAVE=ON
  write_pc SDL2_mixer libsdl2-mixer sdl2
}

step zlib build_zlib
step libpng build_libpng
step freetype build_freetype
step sqlite3 build_sqlite3
step cjson build_cjson
step SDL2 build_sdl2
step SDL2_ttf build_sdl2_ttf
step SDL2_image build_sdl2_image
step SDL2_mixer build_sdl2_mixer

install -Dm644 "$CACHE/versions" "$prefix/share/web-deps/versions"
rm -rf "$CACHE"/{apt,src,build,tmp}
mv "$CACHE/versions" "$stamp"
say "done in $SECONDS s"
echo "$prefix"
