#!/usr/bin/env bash
# What the editor costs when nobody uses it, and what one present costs.
#
#   bench/idle.sh [BUILD_DIR] [SECONDS]      (defaults: build-bench, 20)
#
# In a real SDL window under Xvfb (1280x800x24, the window at its default
# 960x600, so the frame is shown at 3x):
#   1. zepsprite idle in its main loop for SECONDS with the pointer still
#      over the window, then for SECONDS with the pointer moving all the
#      time (xdotool, 100 moves a second along a circle over the editor),
#      idle again, resting on the palette (whose swatch flashes), idle in
#      the file selector (the save button), with its name box's cursor
#      blinking, and idle in the palette editor: CPU as a percentage of one core, from utime +
#      stime of /proc/PID/stat; wake-ups a second, from the voluntary
#      context switches of all its threads (/proc/PID/task/*/status); and
#      the window updates it made (counted by libzep_present_count.so,
#      preloaded), per second and per frame tick.  The pump's own count of
#      its wake-ups over the whole run (ZEP_WAKEUPS=1) is printed at the end.
#   2. The host's cost per present (palette conversion, upload, present):
#      zep_present_host times the SDL backend's present over many frames,
#      each one changed; zep_present_minimal times a minimal SDL2 program
#      presenting the same frames at 3x on the same path (window surface).
#      The two alternate, three runs each; the medians of the runs' medians
#      are compared.
# ZEP_IDLE_POINTER=1 takes only the pointer's figures (still, then moving)
# and stops: run it on two builds in turn to compare them.
# ZEP_IDLE_SHOTS=DIR keeps screenshots of the file selector and the palette
# editor as measured.  Needs Xvfb, xdotool and ImageMagick's import (Debian
# xvfb, xdotool, imagemagick).  Nothing here is a test.
set -euo pipefail
build=$(cd "${1:-build-bench}" && pwd)
seconds=${2:-20}
frames=${ZEP_PRESENT_FRAMES:-2000}
for t in Xvfb xdotool xdpyinfo; do
  command -v "$t" >/dev/null || { echo "idle.sh: $t is missing (Debian xvfb, xdotool, x11-utils)" >&2; exit 1; }
done
for f in editor/zepsprite editor/zize.dat editor/default.pal editor/sprite.hlp bench/zep_present_host \
         bench/zep_present_minimal bench/libzep_present_count.so; do
  [ -e "$build/$f" ] || { echo "idle.sh: $build/$f is missing (ninja -C $build benchmarks)" >&2; exit 1; }
done

work=$(mktemp -d /tmp/zepidle.XXXXXX)
editor= xvfb= mover=
cleanup() {
  [ -n "$mover" ] && kill "$mover" 2>/dev/null || true
  [ -n "$editor" ] && kill "$editor" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A display number nobody uses; -noreset keeps the pointer where xdotool
# leaves it between clients.
for n in $(seq 150 199); do [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] || { disp=:$n; break; }; done
Xvfb "$disp" -screen 0 1280x800x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$disp
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

tck=$(getconf CLK_TCK)
# CPU time in clock ticks: nanoseconds on a CPU from schedstat (all threads),
# which resolves an idle program's few microseconds a second; utime + stime
# where the kernel keeps no schedstat.
cpu_ticks() {
  if [ -r "/proc/$1/schedstat" ]; then
    cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk -v hz="$tck" '{ ns += $1 } END { printf "%.3f\n", ns * hz / 1e9 }'
  else
    sed 's/^.*) //' "/proc/$1/stat" | awk '{print $12 + $13}'
  fi
}
presents() { od -An -tu8 "$work/presents" 2>/dev/null | tr -d ' ' || echo 0; }
wakes() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ { n += $2 } END { print n + 0 }'; }

# --- 1. the editor ---------------------------------------------------------
cp "$build/editor/zize.dat" "$build/editor/default.pal" "$build/editor/sprite.hlp" "$work/"
printf '\000\000\001\000\001\000' > "$work/tilepad.cfg"   # colour lock off, sound and backups on
(cd "$work" && XDG_STATE_HOME="$work/state" ZEP_PRESENT_COUNT="$work/presents" ZEP_WAKEUPS=1 \
   LD_PRELOAD="$build/bench/libzep_present_count.so" exec "$build/editor/zepsprite" >"$work/out.txt" 2>"$work/err.txt") &
editor=$!
wid=$(xdotool search --sync --name "Zep Sprite Editor" | head -1)
eval "$(xdotool getwindowgeometry --shell "$wid")"   # X Y WIDTH HEIGHT of the window
# Park the pointer over the middle of the window, then let the title screen
# and the dissolve pass.
xdotool mousemove $(( X + WIDTH / 2 )) $(( Y + HEIGHT / 2 ))
sleep 8
kill -0 "$editor" 2>/dev/null || { echo "idle.sh: the editor ended during start-up" >&2; cat "$work/err.txt" >&2; exit 1; }

measure() {  # label: prints CPU % of one core, wake-ups a second, updates per second and per tick
  local label=$1 c0 c1 p0 p1 w0 w1 t0 t1
  c0=$(cpu_ticks "$editor"); p0=$(presents); w0=$(wakes "$editor"); t0=$(date +%s.%N)
  sleep "$seconds"
  c1=$(cpu_ticks "$editor"); p1=$(presents); w1=$(wakes "$editor"); t1=$(date +%s.%N)
  awk -v l="$label" -v c="$(awk -v a="$c0" -v b="$c1" 'BEGIN { print b - a }')" -v p=$(( p1 - p0 )) -v w=$(( w1 - w0 )) -v t0="$t0" -v t1="$t1" -v hz="$tck" 'BEGIN {
    wall = t1 - t0
    printf "%-34s %6.3f%% of one core  %6.1f wake-ups/s  %6d updates  %6.1f per second  %5.3f per tick (70/s)  %7.0f us CPU per update\n",
      l, 100 * c / hz / wall, w / wall, p, p / wall, p / wall / 70, p ? 1e6 * c / hz / p : 0 }'
}
# Frame coordinates to the window's, and a click there.
scale=$(( WIDTH / 320 < HEIGHT / 200 ? WIDTH / 320 : HEIGHT / 200 ))
offx=$(( (WIDTH - 320 * scale) / 2 )) offy=$(( (HEIGHT - 200 * scale) / 2 ))
at() { xdotool mousemove --window "$wid" $(( offx + $1 * scale + scale / 2 )) $(( offy + $2 * scale + scale / 2 )); }
click() { at "$1" "$2"; sleep 0.15; xdotool mousedown 1; sleep 0.15; xdotool mouseup 1; sleep 0.4; }
# Screenshots of the screens measured, into $ZEP_IDLE_SHOTS when it is set.
shot() { [ -n "${ZEP_IDLE_SHOTS:-}" ] && mkdir -p "$ZEP_IDLE_SHOTS" && import -window "$wid" "$ZEP_IDLE_SHOTS/$1.png" 2>/dev/null || true; }
measure "editor idle, pointer still"

# A circle over the editor: the grid, the tool buttons and the palette.
cx=$(( X + WIDTH / 2 )) cy=$(( Y + HEIGHT / 2 )) r=$(( HEIGHT * 2 / 5 ))
moves=$(( seconds * 100 + 200 ))
awk -v n="$moves" -v cx="$cx" -v cy="$cy" -v r="$r" 'BEGIN {
  for (i = 0; i < n; i++) {
    a = i * 6.2831853 / 300
    printf "mousemove %d %d sleep 0.01\n", cx + r * cos(a), cy + r * sin(a) } }' | tr '\n' ' ' > "$work/moves"
# shellcheck disable=SC2046
xdotool $(cat "$work/moves") &
mover=$!
sleep 1
measure "editor, pointer moving (100/s)"
kill "$mover" 2>/dev/null || true
mover=
if [ -n "${ZEP_IDLE_POINTER:-}" ]; then
  kill "$editor"
  wait "$editor" 2>/dev/null || true
  editor=
  exit 0
fi
sleep 1
measure "editor idle again, pointer still"
at 50 150                                  # resting on the palette: its swatch flashes
sleep 1
measure "pointer on the palette (hover)"
click 185 92                               # save: the file selector
at 60 60
sleep 1
measure "file selector idle, pointer still"
shot file-selector
xdotool type a                             # the name box, its cursor blinking
sleep 1
measure "file selector, name cursor blinking"
shot name-cursor
xdotool key Escape
sleep 0.5
xdotool key Escape
sleep 1
click 109 150                              # the palette editor
at 200 60
sleep 1
measure "palette editor idle, pointer still"
kill -0 "$editor" 2>/dev/null || { echo "idle.sh: the editor ended during the measurement" >&2; exit 1; }
shot palette-editor
kill "$editor"
wait "$editor" 2>/dev/null || true
editor=
grep '^pump:' "$work/err.txt" || true

# --- 2. cost per present ---------------------------------------------------
host_runs=() min_runs=()
median_of() { sed -n 's/.*median \([0-9.]*\) us.*/\1/p'; }
for run in 1 2 3; do
  h=$("$build/bench/zep_present_host" "$frames")
  m=$("$build/bench/zep_present_minimal" "$frames")
  echo "run $run  $h"
  echo "run $run  $m"
  host_runs+=("$(echo "$h" | median_of)")
  min_runs+=("$(echo "$m" | median_of)")
done
med3() { printf '%s\n' "$@" | sort -n | sed -n 2p; }
hm=$(med3 "${host_runs[@]}") mm=$(med3 "${min_runs[@]}")
awk -v h="$hm" -v m="$mm" 'BEGIN {
  printf "present, 320x200 at 3x: host %.1f us, minimal SDL2 %.1f us, host/minimal %.2f\n", h, m, h / m }'
