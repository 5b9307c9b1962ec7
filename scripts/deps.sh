#!/usr/bin/env bash
# Makes sure the Debian packages a task needs are installed.
#   scripts/deps.sh run|test|ci|windows
# As root it installs what is missing with apt-get; otherwise it prints the
# one apt-get line that is needed and fails.
set -euo pipefail

build=(cmake ninja-build g++ pkg-config libsdl2-dev libpng-dev libdeflate-dev libgif-dev nlohmann-json3-dev)
test=(googletest libgtest-dev python3-pil netpbm imagemagick gimp-data libsdl2-image-dev ffmpeg groff-base)
ci=(clang libclang-rt-14-dev xvfb xdotool x11-utils openbox libbenchmark-dev tiled)
# The Windows build and its test under Wine (scripts/windows.sh).
windows=(g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 dpkg-dev zip unzip wine64 wine xvfb xdotool x11-utils
         openbox imagemagick)

case "${1:-run}" in
  run) want=("${build[@]}") ;;
  test) want=("${build[@]}" "${test[@]}") ;;
  ci) want=("${build[@]}" "${test[@]}" "${ci[@]}" "${windows[@]}") ;;
  windows) want=("${build[@]}" "${test[@]}" "${windows[@]}") ;;
  *) echo "usage: $0 run|test|ci|windows" >&2; exit 2 ;;
esac

mode=${1:-run}
missing=()
for p in "${want[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  else
    echo "Missing packages. Install them with:"
    echo "  sudo apt-get install -y ${missing[*]}"
    exit 1
  fi
fi

# Palettes of Debian's vector drawing program, which zeptool's palette reader
# is tested on: taken from its package without installing the program (it is
# large), into build-deps/palettes/inkscape.
if [ "$mode" = ci ]; then
  root=$(cd "$(dirname "$0")/.." && pwd)
  pal="$root/build-deps/palettes/inkscape"
  if [ ! -f "$pal/Gray.gpl" ] && [ ! -f /usr/share/inkscape/palettes/Gray.gpl ]; then
    tmp=$(mktemp -d)
    chmod 755 "$tmp"
    (cd "$tmp" && apt-get download -qq inkscape >/dev/null 2>&1)
    dpkg-deb -x "$tmp"/inkscape_*.deb "$tmp/x"
    mkdir -p "$pal"
    cp "$tmp"/x/usr/share/inkscape/palettes/*.gpl "$pal/"
    rm -rf "$tmp"
  fi
fi

# npm packages the tests read our output with, pinned by each folder's
# package-lock.json; installed again when the lock file is newer.
if [ "$mode" != run ]; then
  root=$(cd "$(dirname "$0")/.." && pwd)
  for dir in "$root/tests/zeptool/node"; do
    if [ ! -d "$dir/node_modules" ] || [ "$dir/package-lock.json" -nt "$dir/node_modules" ]; then
      (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
    fi
  done
fi
