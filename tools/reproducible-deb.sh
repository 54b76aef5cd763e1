#!/usr/bin/env bash
# The same package from the same source: the committed state of this
# checkout is cloned twice, into two directories of different lengths, and
# each clone builds the Debian package by the deb preset, as the README does;
# the second builds later, with the dates of its files moved, under another
# umask, time zone and locale. The two .deb files must be the same bytes
# (cmp; when they are not, diffoscope shows where, if it is installed), and
# no program built holds a path of its clone (strings), neither the stripped
# one in the package nor the one with its debug information, and no file of
# the browser edition's site the package ships.
#
#   tools/reproducible-deb.sh
#
# Needs git and the install script's package group. DOZOVU_REPRO_KEEP=1
# keeps the clones and their logs.
set -euo pipefail

repo="$(cd "$(dirname "$0")/.." && pwd)"
say() { echo "reproducible-deb: $*"; }
die() { echo "reproducible-deb: FAIL: $*" >&2; exit 1; }
for tool in git cmp strings dpkg-deb cmake cpack; do
  command -v "$tool" >/dev/null 2>&1 || die "needs $tool (tools/install-deps.sh package)"
done

work="$(mktemp -d "${TMPDIR:-/tmp}/dozovu-reproducible.XXXXXX")"
cleanup() {
  if [ "${DOZOVU_REPRO_KEEP:-0}" = 1 ]; then say "kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

# clone DIR: the committed state of this checkout in DIR, as a user would
# clone it.
clone() {
  git clone --quiet --no-checkout "$repo" "$1"
  git -C "$1" fetch --quiet "$repo" HEAD
  git -C "$1" checkout --quiet --detach FETCH_HEAD
}

# build DIR UMASK TZ LOCALE: the package built in DIR; its log is DIR.log.
# The date comes from the clone's last commit, never from the caller.
build() {
  local began=$SECONDS
  (
    cd "$1"
    umask "$2"
    unset SOURCE_DATE_EPOCH
    export TZ="$3" LC_ALL="$4"
    tools/deb-env.sh cmake --preset deb && cmake --build --preset deb && cpack --preset deb
  ) >"$1.log" 2>&1 || die "the build in $1 failed: $(tail -30 "$1.log")"
  local debs=("$1"/build-deb/*.deb)
  { [ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ]; } || die "expected one .deb in $1/build-deb, found: ${debs[*]}"
  say "built $(basename "${debs[0]}") in $1 in $((SECONDS - began))s (umask $2, TZ=$3, LC_ALL=$4)"
}

first="$work/a"
second="$work/second-clone-in-a-longer-directory"
clone "$first"
build "$first" 022 UTC C.UTF-8
clone "$second"
# Checked out on another day: the dates of the files must not reach the package.
find "$second" -path "$second/.git" -prune -o -exec touch -h -d '2001-02-03 04:05:06' {} +
build "$second" 002 ABC-14 C

deb_first=("$first"/build-deb/*.deb)
deb_second=("$second"/build-deb/*.deb)
if ! cmp "${deb_first[0]}" "${deb_second[0]}"; then
  if command -v diffoscope >/dev/null 2>&1; then
    diffoscope --text - "${deb_first[0]}" "${deb_second[0]}" | head -n 200 >&2 || true
  else
    echo "reproducible-deb: diffoscope (Debian: diffoscope-minimal) would show where they differ" >&2
  fi
  die "two builds of the same commit gave different packages"
fi

# The program as packaged, and as built with its debug information: no path
# of either clone (the compiler's prefix map turns the clone into ".").
dpkg-deb -x "${deb_first[0]}" "$work/unpacked"
for program in "$work/unpacked/usr/games/dozovu" "$first/build-deb/dozovu" "$second/build-deb/dozovu" \
  "$work/unpacked/usr/libexec/dozovu/dozovu-serve" "$first/build-deb/dozovu-serve"; do
  [ -f "$program" ] || die "no program at $program"
  if paths="$(strings -a "$program" | grep -F "$work")"; then
    die "$program holds build paths: $(head -5 <<<"$paths")"
  fi
done
# The browser edition's site the package ships (built by Emscripten, which
# gets no prefix map): no path of a clone either.
[ -f "$work/unpacked/usr/share/dozovu/site/index.html" ] || die "no site in the package"
if paths="$(grep -rlF "$work" "$work/unpacked/usr/share/dozovu/site")"; then
  die "the site holds build paths: $paths"
fi
# The module's bytes are in wasm.js as base64: looked at as built.
module="$first/build-deb/web/web/module/dozovu.wasm"
[ -f "$module" ] || die "no module at $module"
if paths="$(strings -a "$module" | grep -F "$work")"; then
  die "$module holds build paths: $(head -5 <<<"$paths")"
fi
say "the two packages are the same $(stat -c %s "${deb_first[0]}") bytes; no build path in the program"
