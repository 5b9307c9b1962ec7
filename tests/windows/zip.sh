#!/usr/bin/env bash
# The zip as a user gets it: unpacked into a fresh Wine prefix with nothing
# else, the editor starts in its window, draws, stores and saves; a second
# drawing left unsaved is kept in %LOCALAPPDATA%\zepsprite within seconds,
# survives wineserver -k, and the next start recovers it.
#   tests/windows/zip.sh ZIP WORK ARTIFACTS
set -uo pipefail
zip=$1 work=$2/zip art=$3
mkdir -p "$work"
what="zip test"
export WINEPREFIX="$work/prefix"
. "$(dirname "$0")/xlib.sh"
wineboot -i >/dev/null 2>&1 || fail "wineboot could not make a fresh prefix"
app="$WINEPREFIX/drive_c/zepsprite"
(cd "$WINEPREFIX/drive_c" && unzip -q "$zip") || fail "the zip does not unpack"
# The configuration the first run's setup screen writes.
cfg() { printf '\000\000\001\000\001\000' > "$app/tilepad.cfg"; }
cfg
start "$app" - wine 'C:\zepsprite\zepsprite.exe'
await_screen "first start"
click 140 12   # pencil
click 6 134    # white
click 11 11    # cell (4, 4)
click 171 124  # store
save_as first.spr "$app" zip-saved
[ "$(slot0 "$app/first.spr" 4 4)" = 1 ] || fail "first.spr does not hold the drawn cell"
echo "windows zip test: the unpacked editor started, drew and saved first.spr"

click 21 21    # cell (9, 9), then stored and left unsaved
click 171 124
state=$(find "$WINEPREFIX/drive_c/users" -path '*AppData/Local' -type d | head -1)/zepsprite
copy=""
for _ in $(seq 40); do
  copy=$(ls "$state"/session-*.spr 2>/dev/null | head -1)
  [ -n "$copy" ] && break
  sleep 0.25
done
[ -n "$copy" ] || fail "no recovery copy in $state within 10 s of an unsaved store"
sleep 0.5
wineserver -k
wait "$editor" 2>/dev/null
editor=""
[ "$(slot0 "$copy" 9 9)" = 1 ] || fail "the recovery copy lacks the unsaved cell"
echo "windows zip test: the unsaved store was kept in %LOCALAPPDATA%\\zepsprite\\$(basename "$copy"), then wineserver -k"

start "$app" - wine 'C:\zepsprite\zepsprite.exe'
await_screen "the recovery question after the kill" 100 100
import -window "$wid" "$art/zip-recover-question.png" 2>/dev/null
xdotool key Return   # OK to "Recover unsaved sprites?"
sleep 1
save_as back.spr "$app" zip-recovered
[ "$(slot0 "$app/back.spr" 4 4)$(slot0 "$app/back.spr" 9 9)" = 11 ] || fail "back.spr does not hold both cells"
echo "windows zip test: the next start recovered the unsaved cell, saved as back.spr"
