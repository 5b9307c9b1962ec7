# Shared by the scripts that build libraries from Debian's source packages
# for another target (windows.sh, web.sh); sourced, not run.

# deb_sources DIR PACKAGE...: each package's source unpacked under DIR
# (kept there: nothing is fetched when every one is present).  apt-get
# needs a deb-src entry beside the system's own; as root one is added.
deb_sources() {
  local dir=$1 list=/etc/apt/sources.list.d/zepsprite-src.sources have=1
  shift
  mkdir -p "$dir"
  for p in "$@"; do ls -d "$dir/$p"-[0-9]* >/dev/null 2>&1 || have=0; done
  [ $have -eq 1 ] && return 0
  if ! apt-get source --print-uris "$1" >/dev/null 2>&1; then
    if [ "$(id -u)" -ne 0 ]; then
      echo "$(basename "$0"): apt-get source needs a deb-src entry; as root this script adds $list" >&2
      exit 1
    fi
    . /etc/os-release
    cat > "$list" <<SRC
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $VERSION_CODENAME $VERSION_CODENAME-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
    apt-get update -qq
  fi
  (cd "$dir" && apt-get source -qq "$@" >/dev/null 2>&1)
}

# plain_lib CC AR OUTDIR NAME SRCDIR FILE...: OUTDIR/lib/libNAME.a from C
# files compiled as they are (giflib, libdeflate, zlib: plain makefiles
# that do not cross-build).
plain_lib() {
  local cc=$1 ar=$2 out=$3 name=$4 dir=$5
  shift 5
  local objs=() b="$out/obj/$name"
  mkdir -p "$b" "$out/lib"
  for f in "$@"; do
    "$cc" -O2 -I"$dir" -c "$dir/$f" -o "$b/$(echo "$f" | tr / _).o"
    objs+=("$b/$(echo "$f" | tr / _).o")
  done
  rm -f "$out/lib/lib$name.a"
  "$ar" rcs "$out/lib/lib$name.a" "${objs[@]}"
}
