#!/usr/bin/env bash
# Installation: `cmake --install` into a fresh prefix puts the program at
# bin/dozovu and its manual at share/man/man6/dozovu.6; the installed program
# runs, and the manual renders without warnings with the sections a user
# looks for (keys, exit statuses, the environment variables it reads).
source "$(dirname "$0")/lib.sh"

fail() { echo "FAIL: $*" >&2; exit 1; }
command -v cmake >/dev/null 2>&1 || { echo "SKIP: no cmake"; exit 77; }
build="${DOZOVU_BUILD_DIR:-$E2E_LIB_DIR/../../build}"
[ -f "$build/cmake_install.cmake" ] || fail "no configured build at $build"
version="$(sed -nE 's/^project\(dozovu VERSION ([0-9.]+).*/\1/p' "$E2E_LIB_DIR/../../CMakeLists.txt")"
[ -n "$version" ] || fail "no project version in CMakeLists.txt"

prefix="$E2E_WORK/prefix"
cmake --install "$build" --prefix "$prefix" >"$E2E_WORK/install.log" 2>&1 ||
  fail "cmake --install failed: $(cat "$E2E_WORK/install.log")"
bin="$prefix/bin/dozovu"
man="$prefix/share/man/man6/dozovu.6"
{ [ -f "$bin" ] && [ -x "$bin" ]; } || fail "no executable bin/dozovu"
[ -f "$man" ] || fail "no share/man/man6/dozovu.6"
[ "$("$bin" --version </dev/null)" = "dozovu $version" ] || fail "the installed program says '$("$bin" --version)'"
# Nothing else lands in the prefix.
others="$(cd "$prefix" && find . -type f ! -path ./bin/dozovu ! -path ./share/man/man6/dozovu.6)"
[ -z "$others" ] || fail "more was installed: $others"

grep -q '@[A-Z_]*@' "$man" && fail "the manual has an unreplaced @VARIABLE@"
grep -q "\"dozovu $version\"" "$man" || fail "the manual's header does not carry version $version"

# The manual as a reader sees it: rendered where groff is there, else its source.
if command -v groff >/dev/null 2>&1; then
  warnings="$(groff -man -Tutf8 -ww -z "$man" 2>&1)"
  [ -z "$warnings" ] || fail "groff warns about the manual: $warnings"
  text="$(groff -man -Tascii -P-c "$man" 2>/dev/null | sed 's/.\x08//g')"
  heading() { grep -qx "$1" <<<"$text"; }
  section() { awk -v h="$1" '/^[A-Z]/ { on = ($0 == h); next } on' <<<"$text"; }
  how=groff
else
  text="$(cat "$man")"
  heading() { grep -qx "\\.SH \"\\{0,1\\}$1\"\\{0,1\\}" <<<"$text"; }
  section() { awk -v h="$1" '/^\.SH/ { t = $0; sub(/^\.SH "?/, "", t); sub(/"$/, "", t); on = (t == h); next } on' <<<"$text"; }
  how=source
fi
for h in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS "EXIT STATUS" ENVIRONMENT; do
  heading "$h" || fail "the manual has no section $h ($how)"
done
section NAME | grep -q 'dozovu \\\{0,1\}- ' || fail "the NAME section does not name dozovu"
section SYNOPSIS | grep -Eq -- '(\\?-){2}help' || fail "the SYNOPSIS lacks --help"
section SYNOPSIS | grep -Eq -- '(\\?-){2}version' || fail "the SYNOPSIS lacks --version"
env_text="$(section ENVIRONMENT)"
grep -qw TERM <<<"$env_text" || fail "the ENVIRONMENT section lacks TERM"
grep -qw NO_COLOR <<<"$env_text" || fail "the ENVIRONMENT section lacks NO_COLOR"
keys_text="$(section KEYS)"
for k in Up Down Home End Enter Backspace Ctrl+S Ctrl+Z Ctrl+C; do
  grep -qF "$k" <<<"$keys_text" || fail "the KEYS section lacks $k"
done
# The exit statuses are the ones --help lists.
status_text="$(section "EXIT STATUS")"
for s in $("$bin" --help | sed -nE 's/^  ([0-9]+)  .*/\1/p'); do
  grep -Eq "^ *\\.?B? *$s( |\$)" <<<"$status_text" || fail "EXIT STATUS lacks status $s that --help lists"
done
echo "install: bin/dozovu (--version $version) and share/man/man6/dozovu.6, manual checked with $how"
