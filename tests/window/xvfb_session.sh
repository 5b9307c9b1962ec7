#!/usr/bin/env bash
# Drives the real editor in an SDL window under Xvfb, with a real window
# manager (openbox) and real X input:
#   - taps (press and release in one instant) on a tool button, a palette
#     colour, the next-slot button and the grid, ten of each, all registered;
#   - a 0.3 s pencil drag across the 64-cell grid leaves an unbroken stroke;
#   - storing and saving through the file selector by typing a name;
#   - one close through the window manager shows the quit question and the
#     editor keeps running; Escape answers it with CANCEL;
#   - killing the display connection 2 s after an unsaved store ends the
#     editor promptly and leaves a recovery copy holding the store, which the
#     next start offers; Enter takes it, Ctrl+S saves it, a close and Enter
#     quit with status 0.
# Screenshots go to $ZEP_ARTIFACTS (default build/window-artifacts).
#   tests/window/xvfb_session.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
artifacts=${ZEP_ARTIFACTS:-$build/window-artifacts}
mkdir -p "$artifacts"
work=$(mktemp -d /tmp/zepwindow.XXXXXX)
cleanup() {
  [ -n "${editor:-}" ] && kill "$editor" 2>/dev/null || true
  [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null || true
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
openbox >/dev/null 2>&1 &
wm=$!
sleep 0.5

cp "$build/editor/zize.dat" "$build/editor/default.pal" "$build/editor/sprite.hlp" "$work/"
printf '\000\000\001\000\001\000' > "$work/tilepad.cfg"   # colour lock off, sound and backups on
pal=($(od -An -tu1 -v "$work/default.pal"))               # 768 six-bit components

fail() {
  echo "window test: $*" >&2
  shot failure
  cat "$work/err.txt" >&2 || true
  echo "screenshots in $artifacts" >&2
  exit 1
}

start_editor() {
  (cd "$work" && XDG_STATE_HOME="$work/state" exec "$build/editor/zepsprite" >"$work/out.txt" 2>"$work/err.txt") &
  editor=$!
  wid=$(xdotool search --sync --name "Zep Sprite Editor" | head -1)
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  scale=$(( WIDTH / 320 < HEIGHT / 200 ? WIDTH / 320 : HEIGHT / 200 ))
  offx=$(( (WIDTH - 320 * scale) / 2 ))
  offy=$(( (HEIGHT - 200 * scale) / 2 ))
}
shot() { import -window "$wid" "$artifacts/$1.png" 2>/dev/null || true; }
# Looks at the window; rgb X Y then gives a frame pixel of that look as R,G,B.
look() { import -window "$wid" "$work/probe.png" 2>/dev/null; }
rgb() {
  local x=$(( offx + $1 * scale + scale / 2 )) y=$(( offy + $2 * scale + scale / 2 ))
  convert "$work/probe.png" -format "%[fx:int(255*p{$x,$y}.r+0.5)],%[fx:int(255*p{$x,$y}.g+0.5)],%[fx:int(255*p{$x,$y}.b+0.5)]" info: 2>/dev/null || true
}
# Palette entry N as the window shows it.
colour() {
  local i=$(( $1 * 3 )) out="" c v
  for c in 0 1 2; do v=${pal[i + c]}; out+="$(( (v << 2) | (v >> 4) ))"; [ $c -lt 2 ] && out+=","; done
  echo "$out"
}
grey=$(colour 254)
# Whether slot SLOT of sprite file FILE has colour 1 at X, Y.
holds() {
  python3 - "$@" <<'PY'
import sys
f = open(sys.argv[1], "rb").read()
slot, x, y = (int(a) for a in sys.argv[2:5])
u16 = lambda at: f[at] | (f[at + 1] << 8)
at, last = 785, u16(783)
for n in range(last + 1):
    flag = u16(at); at += 2
    if not flag: continue
    w, h = u16(at), u16(at + 2); at += 4
    px = f[at:at + w * h]; at += w * h
    if n == slot: sys.exit(0 if x < w and y < h and px[y * w + x] == 1 else 1)
sys.exit(1)
PY
}
# Waits until the frame pixel X Y shows R,G,B.
await() {
  for _ in $(seq 120); do
    kill -0 "$editor" 2>/dev/null || fail "the editor ended while waiting for $4"
    look && [ "$(rgb "$1" "$2")" = "$3" ] && return 0
    sleep 0.25
  done
  fail "$4 did not appear"
}
# Pointer moves and clicks at frame coordinates, mapped through the window's scale.
at() { xdotool mousemove --window "$wid" $(( offx + $1 * scale + scale / 2 )) $(( offy + $2 * scale + scale / 2 )); }
click() { at "$1" "$2"; sleep 0.15; xdotool mousedown 1; sleep 0.15; xdotool mouseup 1; sleep 0.4; }
# A tap: press and release in one instant, as a touchpad sends them.
tap() { at "$1" "$2"; sleep 0.1; xdotool click 1; sleep 0.25; }
cellx() { echo $(( 3 + 2 * $1 )); }                        # centre of grid cell x at magnification 2
question_up() { look && [ "$(rgb 60 116)" = "$grey" ]; }   # the question box's face below its buttons, over the black grid
# Waits up to two seconds for the question to show (asked) or to go (answered).
asked() { for _ in $(seq 10); do question_up && return 0; sleep 0.2; done; return 1; }
answered() { for _ in $(seq 10); do question_up || return 0; sleep 0.2; done; return 1; }
# Waits up to two seconds for the window's title to hold TEXT.
titled() {
  for _ in $(seq 10); do
    case "$(xdotool getwindowname "$wid")" in *"$1"*) return 0 ;; esac
    sleep 0.2
  done
  fail "the window's title does not say \"$1\": $(xdotool getwindowname "$wid")"
}

start_editor
# The report, the title screen and the dissolve take several seconds; the
# editor screen is up when the grid's white frame (frame pixel 1, 1) shows
# with the red swatch of the colour row (160, 110).
await 160 110 "$(colour 2)" "the editor screen"
await 1 1 "255,255,255" "the grid frame"
sleep 1

# ---- taps ----
# Whether the window comes to show what a tap should have done, looking a
# few times so that a slow machine is given time (a lost tap never shows).
shows() {
  for _ in 1 2 3 4 5 6 7 8; do
    look && eval "$1" && return 0
    sleep 0.2
  done
  return 1
}
taps_tool=0
for i in $(seq 10); do
  if [ $(( i % 2 )) -eq 1 ]; then tool=155; other=170; else tool=170; other=155; fi   # line, box
  tap $tool 12
  shows '[ "$(rgb $tool 4)" = "$(colour 253)" ] && [ "$(rgb $other 4)" = "0,0,0" ]' && taps_tool=$(( taps_tool + 1 ))
done
taps_colour=0
for c in 2 3 4 5 6 7 8 9 10 11; do
  tap $(( 3 + 3 * c )) 134
  shows '[ "$(rgb 28 189)" = "$(colour $c)" ]' && taps_colour=$(( taps_colour + 1 ))
done
titled "Zep Sprite Editor - Box: "           # the last tool tapped
tap 140 12                                 # pencil
titled "Zep Sprite Editor - Pencil: "
tap 6 134                                  # colour 1, white
shot tapped
for i in $(seq 0 9); do tap "$(cellx $(( 3 + 2 * i )))" "$(cellx 3)"; done   # ten cells of row 3
for i in $(seq 10); do tap 310 123; done   # next slot, ten times: slot 10

# ---- a 0.3 s stroke across the grid, row 32 ----
at 3 "$(cellx 32)"; sleep 0.2
xdotool mousedown 1
for x in 17 31 45 59 73 87 101 115 129; do sleep 0.033; at $x "$(cellx 32)"; done
sleep 0.05
xdotool mouseup 1
sleep 0.4
shot stroke
click 171 124                              # store into slot 10

# ---- save through the file selector by typing a name ----
click 185 92
sleep 0.5
xdotool type --delay 60 "real.spr"
xdotool key Return
for _ in $(seq 50); do [ -f "$work/real.spr" ] && break; sleep 0.1; done
sleep 0.5
shot saved
[ -f "$work/real.spr" ] || fail "no real.spr was saved"

# What the file holds: the taps and the stroke, in slot 10.
check=$(python3 - "$work/real.spr" <<'EOF'
import sys
f = open(sys.argv[1], "rb").read()
u16 = lambda at: f[at] | (f[at + 1] << 8)
at, last, slots = 785, u16(783), {}
for n in range(last + 1):
    flag = u16(at); at += 2
    if not flag: continue
    w, h = u16(at), u16(at + 2); at += 4
    slots[n] = (w, h, f[at:at + w * h]); at += w * h
if set(slots) != {10}:
    print("slots %s instead of slot 10" % sorted(slots)); sys.exit()
w, h, px = slots[10]
taps = sum(1 for i in range(10) if px[3 * w + 3 + 2 * i] == 1)
# The stroke: every column from the first cell to the last has a cell of
# rows 31-33 set, so consecutive cells touch.
cols = [x for x in range(w) if any(px[y * w + x] == 1 for y in (31, 32, 33))]
gaps = [x for x in range(cols[0], cols[-1] + 1) if x not in cols] if cols else ["none"]
print("grid %d stroke %d-%d gaps %s" % (taps, cols[0] if cols else -1, cols[-1] if cols else -1, gaps))
EOF
)
echo "window test: taps registered: tool $taps_tool/10, colour $taps_colour/10, next-slot and grid: $check"
[ "$taps_tool" -eq 10 ] || fail "tool button taps: $taps_tool of 10"
[ "$taps_colour" -eq 10 ] || fail "palette taps: $taps_colour of 10"
case "$check" in
  "grid 10 stroke 0-63 gaps []") ;;
  *) fail "the saved set: $check (want 10 grid taps and a stroke 0-63 without gaps in slot 10)" ;;
esac

# ---- one close through the window manager: one question, the editor stays ----
xdotool key --clearmodifiers alt+F4
asked || fail "a window-manager close did not show the quit question"
sleep 1
shot close_question
kill -0 "$editor" 2>/dev/null || fail "one close ended the editor"
xdotool key Escape
answered || fail "Escape did not answer the quit question"
kill -0 "$editor" 2>/dev/null || fail "Escape ended the editor"

# ---- unsaved work survives the display connection being killed ----
tap "$(cellx 40)" "$(cellx 50)"
click 171 124                              # store, not saved
sleep 2
xdotool windowkill "$wid"
for _ in $(seq 50); do kill -0 "$editor" 2>/dev/null || break; sleep 0.1; done
kill -0 "$editor" 2>/dev/null && fail "the editor kept running after its display connection was killed"
set +e; wait "$editor"; set -e
editor=
rec=$(ls "$work"/state/zepsprite/session-*.spr 2>/dev/null | head -n 1)
[ -f "$rec" ] || fail "no recovery copy after the display connection was lost"
holds "$rec" 10 40 50 || fail "the recovery copy does not hold the unsaved store"

# ---- the next start offers it; Enter takes it ----
start_editor
await 60 116 "$grey" "the recovery question"
shot recovery_question
xdotool key Return
answered || fail "Enter did not answer the recovery question"
sleep 0.5
xdotool key ctrl+s
sleep 0.8
xdotool type --delay 60 "back"
xdotool key Return
for _ in $(seq 50); do [ -f "$work/back.spr" ] && break; sleep 0.1; done
sleep 0.5
[ -f "$work/back.spr" ] || fail "Ctrl+S with a typed name did not save back.spr"
xdotool key --clearmodifiers alt+F4
asked || fail "the second start's close did not ask"
xdotool key Return
for _ in $(seq 100); do kill -0 "$editor" 2>/dev/null || break; sleep 0.1; done
kill -0 "$editor" 2>/dev/null && fail "Enter on the quit question did not quit"
set +e
wait "$editor"
status=$?
set -e
editor=
[ "$status" -eq 0 ] || fail "exit status $status"
holds "$work/back.spr" 10 40 50 || fail "back.spr does not hold the recovered store"
echo "window test: taps 10/10 each, an unbroken 0.3 s stroke, one close asked once, the lost display kept the work, recovered and saved as back.spr, quit with status 0"
