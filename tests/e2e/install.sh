#!/usr/bin/env bash
# Installation: `cmake --install` into a fresh prefix puts the program at
# bin/dozovu and beside it exactly its data: the gzipped manual pages
# (English and Czech), the desktop entry, the icon, the copyright and the
# changelog. The installed program runs, and the installed manuals open with
# man without a warning.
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
expected='./bin/dozovu
./share/applications/dozovu.desktop
./share/doc/dozovu/changelog.gz
./share/doc/dozovu/copyright
./share/icons/hicolor/scalable/apps/dozovu.svg
./share/man/cs/man6/dozovu.6.gz
./share/man/man6/dozovu.6.gz'
found="$(cd "$prefix" && find . ! -type d | LC_ALL=C sort)"
[ "$found" = "$expected" ] || fail "installed files differ from the list: $(diff <(echo "$expected") <(echo "$found"))"
bin="$prefix/bin/dozovu"
[ -x "$bin" ] || fail "bin/dozovu is not executable"
[ "$("$bin" --version </dev/null)" = "dozovu $version" ] || fail "the installed program says '$("$bin" --version)'"
for f in share/applications/dozovu.desktop share/doc/dozovu/copyright share/icons/hicolor/scalable/apps/dozovu.svg; do
  [ ! -x "$prefix/$f" ] || fail "$f is executable"
done

# The compressed files: gzip, no time stamp or name in the header, and the
# manuals as built.
for f in share/man/man6/dozovu.6.gz share/man/cs/man6/dozovu.6.gz share/doc/dozovu/changelog.gz; do
  gzip -t "$prefix/$f" 2>/dev/null || fail "$f is not gzip"
  header="$(od -An -tx1 -N8 "$prefix/$f" | tr -d ' \n')"
  [ "${header:6:10}" = "0000000000" ] || fail "$f has a name or time stamp in its gzip header ($header)"
done
cmp -s <(gzip -dc "$prefix/share/man/man6/dozovu.6.gz") "$build/docs/dozovu.6" || fail "the installed English manual is not the built one"
cmp -s <(gzip -dc "$prefix/share/man/cs/man6/dozovu.6.gz") "$build/docs/cs/dozovu.6" || fail "the installed Czech manual is not the built one"
gzip -dc "$prefix/share/doc/dozovu/changelog.gz" | head -1 | grep -q "^dozovu ($version) " ||
  fail "the changelog's latest entry is not version $version"
grep -q '^Format: ' "$prefix/share/doc/dozovu/copyright" || fail "the copyright file is not machine-readable"

# As a reader opens them.
how="unchecked (no man)"
if command -v man >/dev/null 2>&1 && command -v groff >/dev/null 2>&1; then
  for f in share/man/man6/dozovu.6.gz share/man/cs/man6/dozovu.6.gz; do
    out="$(MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 "$prefix/$f" 2>&1 >"$E2E_WORK/page.txt")"
    [ -z "$out" ] || fail "man warns about $f: $out"
    grep -q 'dozovu' "$E2E_WORK/page.txt" || fail "man shows nothing of $f"
  done
  how="opened with man"
fi
echo "install: bin/dozovu (--version $version) and its six data files; manuals $how"
