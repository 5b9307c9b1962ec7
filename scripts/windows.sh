#!/usr/bin/env bash
# The portable Windows build, cross-compiled with mingw-w64.
#   scripts/windows.sh          build zepsprite.exe and zeptool.exe into
#                               build-win/win/ and pack build-win/zepsprite-win64.zip
#   scripts/windows.sh test     build, then run both under Wine against the
#                               native build in build/ (tests/windows/run.sh)
# The libraries (SDL2, zlib, libpng, giflib, libdeflate) are built once from
# Debian's source packages into build-win/deps/ and linked statically; the
# resources come from a native build (build-win/native/), as for the page.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
out="$top/build-win"
deps="$out/deps"
host=x86_64-w64-mingw32

. "$top/scripts/debsrc.sh"
cc="$host-gcc-posix"
ar="$host-gcc-ar-posix"
plain() { plain_lib "$cc" "$ar" "$deps" "$@"; }

libraries() {
  [ -f "$deps/stamp" ] && return 0
  deb_sources "$deps/src" zlib libpng1.6 giflib libsdl2 libdeflate
  local src="$deps/src" tc="$top/cmake/mingw-w64.cmake"
  mkdir -p "$deps/lib" "$deps/include"
  local z png gif sdl deflate
  z=$(ls -d "$src"/zlib-*/ | head -1)
  png=$(ls -d "$src"/libpng1.6-*/ | head -1)
  gif=$(ls -d "$src"/giflib-*/ | head -1)
  sdl=$(ls -d "$src"/libsdl2-*/ | head -1)
  deflate=$(ls -d "$src"/libdeflate-*/ | head -1)
  echo "windows.sh: building the libraries into $deps"
  plain z "$z" adler32.c compress.c crc32.c deflate.c gzclose.c gzlib.c gzread.c gzwrite.c infback.c inffast.c \
    inflate.c inftrees.c trees.c uncompr.c zutil.c
  cp "$z/zlib.h" "$z/zconf.h" "$deps/include/"
  cmake -S "$png" -B "$deps/obj/png" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$tc" -DZEP_WIN_DEPS="$deps" \
    -DCMAKE_BUILD_TYPE=Release -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_LIBRARY="$deps/lib/libz.a" -DZLIB_INCLUDE_DIR="$deps/include" -DCMAKE_INSTALL_PREFIX="$deps" >/dev/null
  ninja -C "$deps/obj/png" install >/dev/null
  plain gif "$gif" dgif_lib.c egif_lib.c gif_err.c gif_font.c gif_hash.c gifalloc.c openbsd-reallocarray.c quantize.c
  cp "$gif/gif_lib.h" "$deps/include/"
  plain deflate "$deflate" $(cd "$deflate" && ls lib/*.c lib/x86/*.c)
  cp "$deflate/libdeflate.h" "$deps/include/"
  cmake -S "$sdl" -B "$deps/obj/sdl" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$tc" -DZEP_WIN_DEPS="$deps" \
    -DCMAKE_BUILD_TYPE=Release -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON \
    -DCMAKE_INSTALL_PREFIX="$deps" >/dev/null
  ninja -C "$deps/obj/sdl" install >/dev/null
  # The JSON library zeptool uses is a header set.
  cp -r /usr/include/nlohmann "$deps/include/"
  touch "$deps/stamp"
}

# The icon: the editor's 64x64 PNG inside an .ico (one image, PNG-coded).
icon() {  # png ico
  local size
  size=$(stat -c %s "$1")
  {
    printf '\0\0\1\0\1\0'
    printf '\100\100\0\0\1\0\40\0'
    printf "$(printf '\\%03o\\%03o\\%03o\\%03o' $((size & 255)) $((size >> 8 & 255)) $((size >> 16 & 255)) $((size >> 24 & 255)))"
    printf '\26\0\0\0'
    cat "$1"
  } > "$2"
}

build() {
  "$top/scripts/deps.sh" windows
  cmake -S "$top" -B "$out/native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEP_TESTS=OFF >/dev/null
  ninja -C "$out/native" zep_resources zep_icon zepsprite zeptool >/dev/null
  libraries
  icon "$out/native/data/zepsprite.png" "$out/zepsprite.ico"
  cmake -S "$top" -B "$out/cross" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64.cmake" \
    -DZEP_WIN_DEPS="$deps" -DCMAKE_BUILD_TYPE=Release -DZEP_WIN_ICON="$out/zepsprite.ico" >/dev/null
  ninja -C "$out/cross" zepsprite zeptool >/dev/null
  # The programs with their resources, as the zip holds them.
  rm -rf "$out/win"
  mkdir -p "$out/win/zepsprite"
  local w="$out/win/zepsprite"
  cp "$out/cross/editor/zepsprite.exe" "$out/cross/tools/zeptool/zeptool.exe" "$w/"
  cp "$out/native/data/zize.dat" "$out/native/data/default.pal" "$out/native/data/sprite.hlp" "$w/"
  sed 's/$/\r/' "$top/README.md" > "$w/README.txt"
  rm -f "$out/zepsprite-win64.zip"
  (cd "$out/win" && zip -qr -X "$out/zepsprite-win64.zip" zepsprite)
  echo "The programs are in $w, the zip is $out/zepsprite-win64.zip"
}

case "${1:-build}" in
  build) build ;;
  test)
    build
    # The native programs and e2e runs the Windows ones are held against.
    cmake -S "$top" -B "$top/build" -G Ninja >/dev/null
    ninja -C "$top/build" zepsprite zeptool zep_resources test_e2e >/dev/null
    "$top/tests/windows/run.sh" "$out" "$top/build"
    ;;
  *) echo "usage: $0 [build|test]" >&2; exit 2 ;;
esac
