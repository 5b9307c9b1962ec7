#!/usr/bin/env bash
# Random input for the real editor: each seed makes a script of random
# clicks, drags and keys, run headless (ideally on the sanitizer build).  A
# run passes when the editor ends normally: 3 (script used up) or 0 (it hit
# quit and OK).  Runs as the unprivileged user "nobody", in a directory of
# its own, because random clicks can reach any drive in the file selector.
#   tests/monkey/run.sh BUILD_DIR FIRST_SEED LAST_SEED [EVENTS]
set -euo pipefail
build=$(cd "$1" && pwd)
first=$2
last=$3
events=${4:-1500}
here=$(cd "$(dirname "$0")" && pwd)
res=$(cd "$(dirname "$0")/../.." && pwd)/build/editor
[ -f "$build/editor/zize.dat" ] && res=$build/editor
work=$(mktemp -d /tmp/zepmonkey.XXXXXX)
chmod 755 "$work"
fail=0
for seed in $(seq "$first" "$last"); do
  d=$work/$seed
  mkdir -p "$d"
  cp "$res/zize.dat" "$res/default.pal" "$res/sprite.hlp" "$d/"
  printf '\000\000\001\000\001\000' > "$d/tilepad.cfg"
  /usr/bin/python3 "$here/events.py" "$seed" "$events" > "$d/s.txt"
  chown -R 65534:65534 "$d"
  set +e
  (cd "$d" && timeout 300 setpriv --reuid=65534 --regid=65534 --clear-groups \
     env HOME="$d" XDG_STATE_HOME="$d/state" ZEP_HOST=headless ZEP_SCRIPT="$d/s.txt" \
     ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
     "$build/editor/zepsprite" >"$d/out.txt" 2>"$d/err.txt")
  status=$?
  set -e
  case $status in
    0|3) ;;
    124) echo "seed $seed: hung (killed after 300 s), script $d/s.txt"; fail=1 ;;
    *) echo "seed $seed: exit $status, see $d/err.txt"; fail=1 ;;
  esac
done
[ $fail -eq 0 ] && rm -rf "$work" && echo "seeds $first-$last: all ended normally"
exit $fail
