#!/usr/bin/env bash
# Builds the editor as a web page, or serves the page built.
#   scripts/web.sh              build: the page lands in build-web/web/
#   scripts/web.sh serve [PORT] serve build-web/web/ on localhost (default 8080)
#   scripts/web.sh test         build, then run the browser tests (tests/web)
# The resources are made natively (build-web/native/), as in the desktop build.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
out="$top/build-web"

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

build() {
  "$top/scripts/deps.sh" run
  need emscripten
  cmake -S "$top" -B "$out/native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEP_TESTS=OFF >/dev/null
  ninja -C "$out/native" zep_resources zep_icon zepsprite >/dev/null
  emcmake cmake -S "$top" -B "$out/wasm" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DZEP_WEB_RESOURCES="$out/native/data" -DZEP_WEB_PAGE="$out/web" >/dev/null
  ninja -C "$out/wasm" zepsprite zep_web_page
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
