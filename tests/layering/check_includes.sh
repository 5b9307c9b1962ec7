#!/usr/bin/env bash
# Each layer may include only the layers below it.  The build holds most of
# this by itself (each library's include path, check_build_layers.sh); this
# check also covers what an include path cannot tell apart: host/host.h,
# which the device services expose, used by the editor, SDL headers, and
# the operating system's own headers.
#   host/*            host/ only (SDL headers in host/sdl only, Emscripten's in host/web)
#   toolkit/os        toolkit/os only: the OS seam, at the bottom
#   toolkit surfaces  toolkit/zep5.h, toolkit/wscreen.h, the OS seam
#   toolkit/device    surfaces, toolkit/device, host/host.h
#   toolkit/formats   surfaces, toolkit/formats
#   toolkit           all of toolkit/, never host/ or editor/
#   editor            toolkit/ and editor/, never host/ (but main.cpp picks the backend)
#   tools/zeptool     toolkit/ and tools/zeptool/
cd "$(dirname "$0")/../.."
fail=0
check() {  # folder-glob allowed-regex
  local files=$1 allowed=$2
  for f in $files; do
    [ -f "$f" ] || continue
    while IFS= read -r inc; do
      if ! [[ "$inc" =~ $allowed ]]; then
        echo "$f includes \"$inc\", which its layer may not use"
        fail=1
      fi
    done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$f")
  done
}
surf='^toolkit/(zep5|wscreen|os/os)\.h$'
check "host/*.h host/headless/* host/sdl/* host/web/*.cpp host/web/*.h" '^host/'
check "toolkit/os/*" '^toolkit/os/'
check "toolkit/zep5.* toolkit/wscreen.*" "$surf"
check "toolkit/device/*" "$surf|^toolkit/device/|^host/host\.h$"
check "toolkit/formats/*" "$surf|^toolkit/formats/"
check "$(ls toolkit/*.cpp toolkit/*.h | grep -v -E 'toolkit/(zep5|wscreen)\.')" '^toolkit/'
check "$(ls editor/*.cpp editor/*.h | grep -v editor/main.cpp)" '^(toolkit|editor)/'
check "editor/main.cpp" '^(toolkit|editor)/|^host/host\.h$'
check "tools/zeptool/*.cpp tools/zeptool/*.h" '^(toolkit|tools/zeptool)/'
if grep -rlE '#include <SDL' --include='*.cpp' --include='*.h' host toolkit editor tools data 2>/dev/null | grep -v '^host/sdl/'; then
  echo "SDL headers outside host/sdl"
  fail=1
fi
# The system's own headers (POSIX, Windows, the C library's system parts)
# only in the OS seam's implementations and in the window and browser
# backends, which are the machine's side of the host interface.
os_headers='#include <(unistd|fcntl|dirent|signal|pwd|grp|termios|poll|dlfcn|pthread|spawn|libgen|glob|fnmatch|ftw|io|direct|process|windows|winbase|shlobj|shellapi|sys/[a-z_]+)\.h>'
if grep -rlE "$os_headers" --include='*.cpp' --include='*.h' host toolkit editor tools data 2>/dev/null |
   grep -vE '^(toolkit/os/os_[a-z]+\.cpp|host/sdl/.*|host/web/.*)$'; then
  echo "system headers outside the OS seam (toolkit/os/os_*.cpp) and the window and browser backends"
  fail=1
fi
if grep -rlE '#include <emscripten' --include='*.cpp' --include='*.h' host toolkit editor tools data 2>/dev/null | grep -v '^host/web/'; then
  echo "Emscripten headers outside host/web"
  fail=1
fi
exit $fail
