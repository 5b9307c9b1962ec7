#!/usr/bin/env bash
# Makes sure the Debian packages a task needs are installed.
#   scripts/deps.sh run|test|ci
# As root it installs what is missing with apt-get; otherwise it prints the
# one apt-get line that is needed and fails.
set -euo pipefail

build=(cmake ninja-build g++ pkg-config libsdl2-dev libpng-dev libgif-dev)
test=(googletest libgtest-dev python3-pil netpbm imagemagick)
ci=(clang libclang-rt-14-dev xvfb xdotool x11-utils libbenchmark-dev)

case "${1:-run}" in
  run) want=("${build[@]}") ;;
  test) want=("${build[@]}" "${test[@]}") ;;
  ci) want=("${build[@]}" "${test[@]}" "${ci[@]}") ;;
  *) echo "usage: $0 run|test|ci" >&2; exit 2 ;;
esac

missing=()
for p in "${want[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
else
  echo "Missing packages. Install them with:"
  echo "  sudo apt-get install -y ${missing[*]}"
  exit 1
fi
