# Shared by window.sh and zip.sh: Xvfb with a window manager, starting the
# editor in a folder of its own, looking at its window and clicking in it.
# Expects work (a folder) and art (the artifacts folder) to be set.
for n in $(seq 150 199); do [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] || { disp=:$n; break; }; done
Xvfb "$disp" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$disp
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
wm=$!
editor=""
cleanup() {
  [ -n "$editor" ] && kill "$editor" 2>/dev/null
  wineserver -k 2>/dev/null
  sleep 0.5
  kill "$wm" "$xvfb" 2>/dev/null
}
trap cleanup EXIT
sleep 0.5
fail() { echo "windows $what: FAIL: $*"; import -window root "$art/${what// /-}-failure.png" 2>/dev/null; exit 1; }

# Starts the editor in folder d, with the resources from res and a
# configuration, and finds its window.
start() {  # folder resources command...
  local d=$1 res=$2
  shift 2
  mkdir -p "$d"
  [ "$res" = - ] || cp "$res/zize.dat" "$res/default.pal" "$res/sprite.hlp" "$d/"
  printf '\000\000\001\000\001\000' > "$d/tilepad.cfg"   # colour lock off, sound and backups on
  (cd "$d" && exec "$@" > "$d/out.txt" 2>&1) &
  editor=$!
  wid=""
  for _ in $(seq 200); do
    wid=$(xdotool search --onlyvisible --name "Zep Sprite Editor" 2>/dev/null | head -1)
    [ -n "$wid" ] && break
    sleep 0.1
  done
  [ -n "$wid" ] || fail "no window from $*"
  sleep 0.5
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  scale=$(( WIDTH / 320 < HEIGHT / 200 ? WIDTH / 320 : HEIGHT / 200 ))
  offx=$(( (WIDTH - 320 * scale) / 2 ))
  offy=$(( (HEIGHT - 200 * scale) / 2 ))
}
look() { import -window "$wid" "$work/probe.png" 2>/dev/null; }
rgb() {
  local x=$(( offx + $1 * scale + scale / 2 )) y=$(( offy + $2 * scale + scale / 2 ))
  convert "$work/probe.png" -format "%[fx:int(255*p{$x,$y}.r+0.5)],%[fx:int(255*p{$x,$y}.g+0.5)],%[fx:int(255*p{$x,$y}.b+0.5)]" info: 2>/dev/null
}
# Waits until the editor screen is up: the grid's white frame at (1, 1) and
# a colour (neither black nor white) at X Y: the palette's red swatch at
# (160, 110) by default, the face of a question's OK at (100, 100).
await_screen() {  # what [X Y]
  local x=${2:-160} y=${3:-110}
  at 300 190   # the pointer away from the pixels looked at
  for _ in $(seq 120); do
    look && [ "$(rgb 1 1)" = "255,255,255" ] && [ "$(rgb $x $y)" != "255,255,255" ] && [ "$(rgb $x $y)" != "0,0,0" ] && return 0
    sleep 0.25
  done
  fail "the editor screen did not appear ($1)"
}
# The frame as the window shows it, sampled back to 320x200, with the
# pointer at the same place in both (it is drawn over the frame).
frame() {  # out.png
  at 300 190
  sleep 1
  look
  convert "$work/probe.png" -crop "$(( 320 * scale ))x$(( 200 * scale ))+$offx+$offy" +repage -sample 320x200 "$1"
}
at() { xdotool mousemove --window "$wid" $(( offx + $1 * scale + scale / 2 )) $(( offy + $2 * scale + scale / 2 )); }
click() { at "$1" "$2"; sleep 0.15; xdotool mousedown 1; sleep 0.15; xdotool mouseup 1; sleep 0.5; }


# Saves the set through the file selector by typing name, and waits for
# the file in folder d; the window then goes to ART/shot.png.
save_as() {  # name folder shot
  click 185 92
  sleep 0.5
  xdotool type --delay 60 "$1"
  xdotool key Return
  for _ in $(seq 50); do [ -f "$2/$1" ] && break; sleep 0.1; done
  import -window "$wid" "$art/$3.png" 2>/dev/null
  [ -f "$2/$1" ] || fail "no $1 was saved"
}
# Colour at cell (x, y) of slot 0's 64x64 sprite in a sprite file.
slot0() {  # file x y
  od -An -tu1 -v -j $(( 785 + 6 + $3 * 64 + $2 )) -N 1 "$1" | tr -d ' '
}
