#!/usr/bin/env bash
# The Windows editor's real window under Wine on Xvfb against the native
# window: the editor screen (the frame, sampled back to 320x200 from the
# scaled window) equal pixel for pixel; then a click on the pencil, a
# colour and a grid cell, a store and a save through the file selector
# answered with the saved file.
#   tests/windows/window.sh WIN-FOLDER NATIVE-BUILD WORK ARTIFACTS
set -uo pipefail
win=$1 native=$2 work=$3/window art=$4
mkdir -p "$work"
what="window test"
. "$(dirname "$0")/xlib.sh"

start "$work/native" "$win" "$native/editor/zepsprite"
await_screen native
frame "$work/native.png"
native_size="${WIDTH}x${HEIGHT}"
kill "$editor"; wait "$editor" 2>/dev/null; editor=""
sleep 0.5

start "$work/windows" "$win" wine "$win/zepsprite.exe"
await_screen windows
frame "$work/windows.png"
cp "$work/native.png" "$art/window-native.png"
cp "$work/windows.png" "$art/window-windows.png"
differ=$(compare -metric AE "$work/native.png" "$work/windows.png" null: 2>&1)
[ "$differ" = "0" ] || fail "the editor screen differs from the native window's in $differ pixels (window $native_size native, ${WIDTH}x${HEIGHT} under Wine)"
echo "windows window test: the editor screen equals the native window's (320x200 at scale $scale)"

# The pencil, white, a cell of the grid, store, save as w.spr.
click 140 12
click 6 134
click 11 11
click 171 124
save_as w.spr "$work/windows" window-saved
[ "$(od -An -tu1 -v -j 785 -N 4 "$work/windows/w.spr" | tr -s ' ')" = " 1 0 64 0" ] || fail "w.spr has no 64x64 sprite in slot 0"
[ "$(slot0 "$work/windows/w.spr" 4 4)" = 1 ] || fail "w.spr does not hold the drawn cell"
echo "windows window test: a click on the pencil, a cell, store and save answered: w.spr holds the cell"
