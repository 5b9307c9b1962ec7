#!/usr/bin/env bash
# Drives the real editor in an SDL window under Xvfb with real X input:
# draw with the pencil, store, save through the file selector by typing a
# name, quit through the quit button and OK.  Checks the saved file and the
# exit status.  Screenshots go to $ZEP_ARTIFACTS (default build/window-artifacts).
#   tests/window/xvfb_session.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
artifacts=${ZEP_ARTIFACTS:-$build/window-artifacts}
mkdir -p "$artifacts"
work=$(mktemp -d /tmp/zepwindow.XXXXXX)
cleanup() {
  [ -n "${editor:-}" ] && kill "$editor" 2>/dev/null || true
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A display number nobody uses.
for n in $(seq 90 140); do [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] || { disp=:$n; break; }; done
Xvfb "$disp" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$disp
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

cp "$build/editor/zize.dat" "$build/editor/default.pal" "$build/editor/sprite.hlp" "$work/"
printf '\000\000\001\000\001\000' > "$work/tilepad.cfg"   # colour lock off, sound and backups on
(cd "$work" && XDG_STATE_HOME="$work/state" exec "$build/editor/zepsprite" >"$work/out.txt" 2>"$work/err.txt") &
editor=$!

wid=$(xdotool search --sync --name "Zep Sprite Editor" | head -1)
shot() { import -window "$wid" "$artifacts/$1.png" 2>/dev/null || true; }
fail() {
  echo "window test: $*" >&2
  shot failure
  cat "$work/err.txt" >&2 || true
  echo "screenshots in $artifacts" >&2
  exit 1
}

eval "$(xdotool getwindowgeometry --shell "$wid")"
scale=$(( WIDTH / 320 < HEIGHT / 200 ? WIDTH / 320 : HEIGHT / 200 ))
offx=$(( (WIDTH - 320 * scale) / 2 ))
offy=$(( (HEIGHT - 200 * scale) / 2 ))

# The report, the title screen and the dissolve take several seconds; the
# editor screen is up when the grid's white frame (frame pixel 1, 1) and the
# red swatch of the colour row (160, 110) show.
pixel() { convert "$work/probe.png" -format "%[pixel:p{$(( offx + $1 * scale + scale / 2 )),$(( offy + $2 * scale + scale / 2 ))}]" info: 2>/dev/null || true; }
ready=
for _ in $(seq 120); do
  kill -0 "$editor" 2>/dev/null || fail "the editor ended during start-up"
  if import -window "$wid" "$work/probe.png" 2>/dev/null; then
    frame=$(pixel 1 1)
    swatch=$(pixel 160 110)
    case "$frame/$swatch" in *255,255,255*/*227,32,32*|white/*227,32,32*) ready=1; break ;; esac
  fi
  sleep 0.25
done
[ -n "$ready" ] || fail "the editor screen did not appear"
sleep 1
# Clicks at frame coordinates, mapped through the window's scale.
at() { xdotool mousemove --window "$wid" $(( offx + $1 * scale + scale / 2 )) $(( offy + $2 * scale + scale / 2 )); }
click() { at "$1" "$2"; sleep 0.15; xdotool mousedown 1; sleep 0.15; xdotool mouseup 1; sleep 0.4; }

click 140 12                              # pencil
for x in 3 4 5 6; do click $(( 2 + x * 2 )) 8; done   # four cells of row 3 in colour 1
click 171 124                             # store into slot 0
shot drawn
click 185 92                              # save
sleep 0.5
xdotool type --delay 60 "real.spr"
xdotool key Return
sleep 1.5
click 200 92                              # quit
shot question
click 100 104                             # OK

for _ in $(seq 100); do kill -0 "$editor" 2>/dev/null || break; sleep 0.1; done
kill -0 "$editor" 2>/dev/null && fail "the editor did not quit"
set +e
wait "$editor"
status=$?
set -e
editor=
[ "$status" -eq 0 ] || fail "exit status $status"
[ -f "$work/real.spr" ] || fail "no real.spr was saved"
# Slot 0 holds the stored sprite: record flag 1 after the 785-byte header.
flag=$(od -An -tu1 -j785 -N2 "$work/real.spr" | tr -s ' ')
[ "$flag" = " 1 0" ] || fail "slot 0 is not stored in real.spr (flag bytes:$flag)"
# The pencil painted colour 1 somewhere in the stored sprite.
od -An -tu1 -j791 "$work/real.spr" | tr -s ' ' '\n' | grep -qx 1 || fail "the drawn pixels are missing"
echo "window test: drew, stored, saved real.spr ($(stat -c %s "$work/real.spr") bytes) and quit with status 0"
