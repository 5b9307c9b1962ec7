#!/usr/bin/env bash
# The build holds the layers: an include of a layer that a library does not
# link names a file its include path does not have.  Each case compiles a
# one-line file with a library's own include directories.
#   check_build_layers.sh COMPILER TARGET=DIR:DIR... ...
set -u
cxx=$1
shift
declare -A dirs
for a in "$@"; do dirs[${a%%=*}]=${a#*=}; done
# library  header  ok|refused
cases='
zep_os        toolkit/os/os.h             ok
zep_os        toolkit/zep5.h              refused
zep_os        host/host.h                 refused
zep_surface   toolkit/wscreen.h           ok
zep_surface   toolkit/os/os.h             ok
zep_surface   toolkit/formats/bytes.h     refused
zep_surface   toolkit/device/mouse.h      refused
zep_formats   toolkit/formats/wpcx.h      ok
zep_formats   toolkit/zep5.h              ok
zep_formats   toolkit/os/os.h             ok
zep_formats   toolkit/device/machine.h    refused
zep_formats   toolkit/wpal.h              refused
zep_formats   host/host.h                 refused
zep_device    toolkit/device/pump.h       ok
zep_device    toolkit/formats/libr.h      refused
zep_device    toolkit/wline.h             refused
zep_toolkit   toolkit/wfile.h             ok
zep_toolkit   toolkit/formats/wpictures.h ok
zep_toolkit   editor/sprmain.h            refused
zep_toolkit   host/headless/headless.h    refused
zep_editor    editor/sprpics.h            ok
zep_editor    tools/zeptool/ztfiles.h     refused
zep_editor    host/headless/headless.h    refused
zeptool_lib   tools/zeptool/ztfiles.h     ok
zeptool_lib   editor/sprmain.h            refused
zep_host_sdl  host/host.h                 ok
zep_host_sdl  toolkit/wscreen.h           refused
zep_host_sdl  toolkit/os/os.h             refused
'
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
while read -r lib header want; do
  [ -n "$lib" ] || continue
  what="$lib including $header"
  if [ -z "${dirs[$lib]+x}" ]; then
    echo "$what: no include directories given for $lib"
    fail=1
    continue
  fi
  flags=()
  IFS=: read -r -a ds <<< "${dirs[$lib]}"
  for d in "${ds[@]}"; do [ -n "$d" ] && flags+=("-I$d"); done
  printf '#include "%s"\n' "$header" > "$work/probe.cpp"
  if (cd "$work" && "$cxx" -std=c++20 -fsyntax-only "${flags[@]}" probe.cpp) > "$work/out" 2>&1; then got=ok; else got=refused; fi
  if [ "$got" != "$want" ]; then
    echo "$what: $got, should be $want"
    cat "$work/out"
    fail=1
  fi
done <<< "$cases"
exit $fail
