#!/usr/bin/env bash
# Builds the editor and starts it in a window.  The editor keeps its
# settings ("tilepad.cfg") and finds "default.pal" in the directory it is
# started from: by default the current directory.  Its arguments go to the
# editor (scripts/run.sh --high-contrast).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/deps.sh" run
cmake -S "$top" -B "$top/build" -G Ninja >/dev/null
ninja -C "$top/build" zepsprite zeptool all >/dev/null
# The first run in a directory only sets the editor up: it writes
# "tilepad.cfg" and ends asking to be started again, so it is started again.
if [ -e tilepad.cfg ]; then
    exec "$top/build/editor/zepsprite" "$@"
fi
status=0
"$top/build/editor/zepsprite" "$@" || status=$?
if [ "$status" -eq 1 ] && [ -e tilepad.cfg ]; then
    exec "$top/build/editor/zepsprite" "$@"
fi
exit "$status"
