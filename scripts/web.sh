#!/usr/bin/env bash
# Builds the editor as a web page, or serves the page built.
#   scripts/web.sh              build: the page lands in build-web/web/
#   scripts/web.sh serve [PORT] serve build-web/web/ on localhost (default 8080)
#   scripts/web.sh test         build, then run the browser tests (tests/web)
# The resources are made natively (build-web/native/), as in the desktop build.
# zeptool is built for the page too (the page's picture converters): the
# libraries it needs (zlib, giflib, libdeflate) are built once from Debian's
# source packages into build-web/deps/, as for the Windows build.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
out="$top/build-web"
deps="$out/deps"
. "$top/scripts/debsrc.sh"

need() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. Install them with:"
    echo "  sudo apt-get install -y ${missing[*]}"
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  # Another install may hold the package lock for a while.
  for try in 1 2 3 4 5 6 7 8 9 10; do
    if apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null; then
      return 0
    fi
    echo "web.sh: apt-get failed (lock held?); retrying in 15 s" >&2
    sleep 15
  done
  exit 1
}

libraries() {
  [ -f "$deps/stamp" ] && return 0
  deb_sources "$deps/src" zlib giflib libdeflate
  local src="$deps/src" z gif deflate
  z=$(ls -d "$src"/zlib-*/ | head -1)
  gif=$(ls -d "$src"/giflib-*/ | head -1)
  deflate=$(ls -d "$src"/libdeflate-*/ | head -1)
  echo "web.sh: building the libraries into $deps"
  mkdir -p "$deps/include"
  plain() { plain_lib emcc emar "$deps" "$@"; }
  # zlib's streams in memory only: its gz file calls need a configured build.
  plain z "$z" adler32.c compress.c crc32.c deflate.c infback.c inffast.c inflate.c inftrees.c trees.c uncompr.c zutil.c
  cp "$z/zlib.h" "$z/zconf.h" "$deps/include/"
  plain gif "$gif" dgif_lib.c egif_lib.c gif_err.c gif_font.c gif_hash.c gifalloc.c openbsd-reallocarray.c quantize.c
  cp "$gif/gif_lib.h" "$deps/include/"
  # The portable code only: the processor-specific files test for their
  # processors and hold nothing for WebAssembly.
  plain deflate "$deflate" $(cd "$deflate" && ls lib/*.c)
  cp "$deflate/libdeflate.h" "$deps/include/"
  # The JSON library zeptool uses is a header set.
  cp -r /usr/include/nlohmann "$deps/include/"
  touch "$deps/stamp"
}

build() {
  "$top/scripts/deps.sh" run
  need emscripten dpkg-dev
  libraries
  cmake -S "$top" -B "$out/native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEP_TESTS=OFF >/dev/null
  ninja -C "$out/native" zep_resources zep_icon zepsprite >/dev/null
  emcmake cmake -S "$top" -B "$out/wasm" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DZEP_WEB_RESOURCES="$out/native/data" -DZEP_WEB_PAGE="$out/web" -DZEP_WEB_DEPS="$deps" >/dev/null
  ninja -C "$out/wasm" zepsprite zeptool zep_web_page
  echo "The page is in $out/web/ (scripts/web.sh serve)"
}

case "${1:-build}" in
  build) build ;;
  serve) exec node "$top/host/web/serve.mjs" "$out/web" "${2:-8080}" ;;
  test)
    build
    need chromium
    command -v npm >/dev/null || need npm
    (cd "$top/tests/web" && npm ci --no-audit --no-fund --silent)
    node "$top/tests/web/run.mjs" "$out/web" "$out/native/editor/zepsprite"
    ;;
  *) echo "usage: $0 [build | serve [PORT] | test]" >&2; exit 2 ;;
esac
