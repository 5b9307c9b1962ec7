#!/usr/bin/env bash
# The Windows programs under Wine, held against the native build:
#   1. zeptool over a table of conversions, exports and imports: every file
#      written, the standard output and the status byte-identical;
#   2. the headless editor through recorded e2e runs: the files each run
#      leaves and its status identical to the native run's;
#   3. the real window under Xvfb: the editor screen's pixels equal the
#      native window's, a click on a tool and a save answered (window.sh);
#   4. the zip unpacked into a fresh Wine prefix: the editor starts, draws,
#      saves, and recovers its work after wineserver -k (zip.sh).
#   tests/windows/run.sh BUILD-WIN NATIVE-BUILD
# (scripts/windows.sh test gives both.)  Artifacts in $ZEP_ARTIFACTS.
set -uo pipefail
out=$(cd "$1" && pwd)
native=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
win="$out/win/zepsprite"
work=$(mktemp -d)
art=${ZEP_ARTIFACTS:-$out/artifacts}
mkdir -p "$art"
export WINEDEBUG=-all WINEPREFIX="$out/wine" WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  wineserver -k 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail=0
say() { echo "windows test: $*"; }
bad() { echo "windows test: FAIL: $*"; fail=1; }

[ -d "$WINEPREFIX" ] || wineboot -i >/dev/null 2>&1
wineserver -p 2>/dev/null  # one server for all the runs below

# ---------------------------------------------------------------- 1. zeptool

zt_native="$native/tools/zeptool/zeptool"
inputs="$work/inputs"
mkdir -p "$inputs"
cp "$native/data/zize.pcx" "$native/data/default.pal" "$inputs/"
"$zt_native" convert "$inputs/zize.pcx" "$inputs/zize.png"
"$zt_native" import "$inputs/set.spr" --sheet "$inputs/zize.png" --cell 16x16 >/dev/null
printf '3 2\n4 0\n5 7\n-1 0\n' > "$inputs/a.ani"
touch -d '2000-01-01' "$inputs"/*

# what | arguments (run in a fresh copy of the inputs)
zt_table='
convert PCX to PNG        | convert zize.pcx out.png
convert PCX to BMP        | convert zize.pcx out.bmp
convert PCX to LBM        | convert zize.pcx out.lbm
convert PCX to CEL        | convert zize.pcx out.cel
convert PCX to BLK        | convert zize.pcx out.blk
convert PCX to PAK        | convert zize.pcx out.pak
convert PNG to PCX        | convert zize.png out.pcx
convert BMP back to PCX   | convert out.bmp back.pcx
convert a batch           | convert zize.pcx back.pcx --to bmp -o batch
export slots as PNGs      | export set.spr pngs --slots 0-40
export a sheet and atlas  | export set.spr sheet.png --sheet --ani a.ani
export an .aseprite file  | export set.spr out.aseprite --ani a.ani
import PNG files          | import back.spr zize.png --first 3
import a sheet by cells   | import back.spr --sheet zize.png --cell 32x20
import the sheet exported | import back.spr --sheet sheet.png
remap to a palette        | remap set.spr default.pal remapped.spr
animated GIF              | gif set.spr a.ani out.gif --scale 2
font from a set           | font set.spr out.wfn
palette to GPL            | palette default.pal out.gpl
palette to ACT            | palette zize.pcx out.act
palette to JASC           | palette default.pal jasc.pal --format jasc
describe a picture, JSON  | info zize.pcx --json
describe a set            | info set.spr
library create            | lib create out.dat zize.pcx default.pal --seed 7
refused: a missing file   | convert missing.pcx out.png
refused: unknown format   | convert zize.pcx out.xyz
'
# Rows that read what an earlier row wrote find it in the inputs.
zt_run() {  # dir program args...
  local d=$1
  shift
  (cd "$d" && "$@" > .stdout 2> /dev/null; echo $? > .status)
}
rows=0
while IFS='|' read -r what args; do
  what=$(echo "$what" | sed 's/ *$//')
  [ -n "$what" ] || continue
  rows=$((rows + 1))
  n="$work/zt/$rows/native" w="$work/zt/$rows/windows"
  mkdir -p "$n" "$w"
  cp -a "$inputs/." "$n/"
  cp -a "$inputs/." "$w/"
  # shellcheck disable=SC2086
  zt_run "$n" "$zt_native" $args
  # shellcheck disable=SC2086
  zt_run "$w" wine "$win/zeptool.exe" $args
  if ! diff -r "$n" "$w" > "$work/zt/$rows.diff" 2>&1; then
    bad "zeptool $what: output differs: $(head -c 300 "$work/zt/$rows.diff")"
  else
    say "zeptool $what: identical (status $(cat "$n/.status"), $(find "$n" -type f -newer "$n/a.ani" | wc -l) files)"
  fi
  # What this row wrote is there for the next rows.
  find "$n" -maxdepth 1 -type f -newer "$n/a.ani" ! -name '.*' -exec cp -p {} "$inputs/" \;
  touch -d '2000-01-01' "$inputs"/*
done <<< "$zt_table"

# ---------------------------------------------------------------- 2. the headless editor

record="$work/record"
ZEP_E2E_RECORD="$record" "$native/tests/test_e2e" \
  --gtest_filter='EditorRun.*:Drawing.*:PictureFormats.*:Clipboard.*:TextStamp.*:AniRun.*-EditorRun.AFailedSave*' \
  > "$art/e2e.log" 2>&1 || bad "the native e2e runs failed (see $art/e2e.log)"
# The editor's state folder in the prefix: emptied before every run, so no
# recovery copy of one run is offered to the next.
state_unix="$(winepath -u "$(wine cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')" 2>/dev/null)zepsprite"
replayed=0 differed=0
for run in "$record"/*/; do
  name=$(basename "$run")
  d="$work/replay/$name"
  mkdir -p "$d"
  cp -r "$run/before/." "$d/"
  rm -rf "$state_unix"
  mapfile -t args < "$run/args"
  (cd "$d" && ZEP_HOST=headless ZEP_SCRIPT=.script wine "$win/zepsprite.exe" "${args[@]}" > "$work/out" 2>&1; echo $? > "$work/status")
  if [ "$(cat "$work/status")" != "$(cat "$run/status")" ]; then
    # Once seen under a loaded Wine (status 1, every later run alike):
    # said with what the program printed, and run once more from the same
    # start; a second difference fails.
    say "editor $name: status $(cat "$work/status"), native $(cat "$run/status"), run again; it said: $(tail -c 400 "$work/out" | tr '\n\r' '  ')"
    rm -rf "$d" "$state_unix"
    mkdir -p "$d"
    cp -r "$run/before/." "$d/"
    (cd "$d" && ZEP_HOST=headless ZEP_SCRIPT=.script wine "$win/zepsprite.exe" "${args[@]}" > "$work/out" 2>&1; echo $? > "$work/status")
  fi
  rm -f "$d/.script"
  replayed=$((replayed + 1))
  if [ "$(cat "$work/status")" != "$(cat "$run/status")" ]; then
    bad "editor $name: status $(cat "$work/status"), native $(cat "$run/status"): $(tail -c 400 "$work/out" | tr '\n\r' '  ')"
    differed=$((differed + 1))
  elif ! diff -r "$run/after" "$d" > "$work/replay.diff" 2>&1; then
    bad "editor $name: files differ: $(head -c 300 "$work/replay.diff")"
    differed=$((differed + 1))
  fi
done
say "editor: $replayed recorded runs replayed, $differed differed in files or status"
[ "$replayed" -gt 20 ] || bad "only $replayed runs were recorded"

# ---------------------------------------------------------------- 3. the window

"$here/window.sh" "$win" "$native" "$work" "$art" || fail=1

# ---------------------------------------------------------------- 4. the zip

"$here/zip.sh" "$out/zepsprite-win64.zip" "$work" "$art" || fail=1

[ $fail -eq 0 ] && say "all passed"
exit $fail
