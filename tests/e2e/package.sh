#!/usr/bin/env bash
# The Debian package: cpack builds it from the build tree into a scratch
# directory; it holds the program and its manual under /usr and nothing
# else, names its version and section, depends on the libraries the program
# links; unpacked, the program runs. (It is not installed here.)
source "$(dirname "$0")/lib.sh"

fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: no $tool"; exit 77; }
done
build="${DOZOVU_BUILD_DIR:-$E2E_LIB_DIR/../../build}"
[ -f "$build/CPackConfig.cmake" ] || fail "no CPack configuration in $build"
version="$(sed -nE 's/^project\(dozovu VERSION ([0-9.]+).*/\1/p' "$E2E_LIB_DIR/../../CMakeLists.txt")"
[ -n "$version" ] || fail "no project version in CMakeLists.txt"

out="$E2E_WORK/packages"
(cd "$build" && cpack -G DEB -B "$out") >"$E2E_WORK/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$E2E_WORK/cpack.log")"
debs=("$out"/*.deb)
{ [ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ]; } || fail "expected one .deb in $out, found: ${debs[*]}"
deb="${debs[0]}"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = dozovu ] || fail "package name '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "package version '$(field Version)', expected $version"
[ "$(field Section)" = games ] || fail "section '$(field Section)'"
[ -n "$(field Description)" ] || fail "no description"
depends="$(field Depends)"
grep -q '\blibc6\b' <<<"$depends" || fail "Depends lacks libc6: $depends"

contents="$(dpkg-deb -c "$deb")"
list="$(awk '{ print $NF }' <<<"$contents")"
grep -qx './usr/bin/dozovu' <<<"$list" || fail "no ./usr/bin/dozovu in the package: $list"
grep -Eqx './usr/share/man/man6/dozovu\.6(\.gz)?' <<<"$list" || fail "no manual page in the package: $list"
allowed='./
./usr/
./usr/bin/
./usr/bin/dozovu
./usr/share/
./usr/share/man/
./usr/share/man/man6/
./usr/share/man/man6/dozovu.6
./usr/share/man/man6/dozovu.6.gz'
strays="$(grep -vxF -f <(echo "$allowed") <<<"$list")" || true
[ -z "$strays" ] || fail "the package holds more than the program and its manual: $strays"
grep -q '^-rwxr-xr-x root/root .* \./usr/bin/dozovu$' <<<"$contents" || fail "./usr/bin/dozovu is not an executable owned by root"

root="$E2E_WORK/unpacked"
dpkg-deb -x "$deb" "$root"
# Every shared library the program loads comes from a package it depends on.
checked=()
while read -r soname _ path _; do
  { [ -n "$path" ] && [ "$path" != "not" ]; } || fail "the unpacked program cannot find $soname"
  owner=""
  for p in "$path" "$(readlink -f "$path")" "${path#/usr}" "/usr${path}"; do
    owner="$(dpkg -S "$p" 2>/dev/null | head -1 | sed 's/[:,].*//')" && [ -n "$owner" ] && break
  done
  [ -n "$owner" ] || continue   # a library no package owns: nothing to depend on
  grep -q "\b$owner\b" <<<"$depends" || fail "the program loads $soname of $owner, which Depends lacks: $depends"
  checked+=("$soname:$owner")
done < <(ldd "$root/usr/bin/dozovu" | awk '$2 == "=>" { print $1, $2, $3 }')
[ ${#checked[@]} -gt 0 ] || fail "no shared library of the program was traced to a package"
[ "$("$root/usr/bin/dozovu" --version </dev/null)" = "dozovu $version" ] ||
  fail "the unpacked program says '$("$root/usr/bin/dozovu" --version)'"
echo "package: $(basename "$deb"), ./usr/bin/dozovu and the manual, Depends: $depends (covers ${checked[*]}); the unpacked program runs"
