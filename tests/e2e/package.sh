#!/usr/bin/env bash
# The Debian package: cpack builds it from the build tree into a scratch
# directory, under a umask that would close directories to users; it holds
# the game in /usr/games, its report in /usr/libexec/dozovu and their data
# under /usr/share and nothing else, with the usual modes, names its version
# and section, depends on the libraries the programs link (the report's
# simdjson among them); every date in it is the source's (the last
# commit's time, or the changelog's date without git); the program has no
# .comment section; unpacked, it runs; lintian finds nothing to warn about.
# (It is not installed here.)
source "$(dirname "$0")/base.sh"

e2e_need cpack dpkg-deb dpkg-shlibdeps dpkg-parsechangelog readelf
build="$DOZOVU_BUILD_DIR"
[ -f "$build/CPackConfig.cmake" ] || e2e_fail "no CPack configuration in $build"
e2e_read_version

out="$E2E_WORK/packages"
(cd "$build" && umask 027 && env -u SOURCE_DATE_EPOCH cpack -G DEB -B "$out") >"$E2E_WORK/cpack.log" 2>&1 ||
  e2e_fail "cpack failed: $(cat "$E2E_WORK/cpack.log")"
debs=("$out"/*.deb)
{ [ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ]; } || e2e_fail "expected one .deb in $out, found: ${debs[*]}"
deb="${debs[0]}"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = dozovu ] || e2e_fail "package name '$(field Package)'"
[ "$(field Version)" = "$E2E_VERSION" ] || e2e_fail "package version '$(field Version)', expected $E2E_VERSION"
[ "$(field Section)" = games ] || e2e_fail "section '$(field Section)'"
[ -n "$(field Description)" ] || e2e_fail "no description"
depends="$(field Depends)"
grep -q '\blibc6\b' <<<"$depends" || e2e_fail "Depends lacks libc6: $depends"
grep -q 'xlsxwriter' <<<"$depends" && e2e_fail "Depends names the workbook library, which only --xlsx loads: $depends"
grep -q '\blibsimdjson14\b' <<<"$depends" || e2e_fail "Depends lacks the report's libsimdjson14: $depends"
[ "$(field Recommends)" = libxlsxwriter4 ] || e2e_fail "Recommends is '$(field Recommends)', not libxlsxwriter4"

contents="$(dpkg-deb -c "$deb")"
list="$(awk '{ print $NF }' <<<"$contents")"
files="$(grep -v '/$' <<<"$list" | LC_ALL=C sort)"
expected='./usr/games/dozovu
./usr/libexec/dozovu/dozovu-report
./usr/libexec/dozovu/dozovu-serve
./usr/share/applications/dozovu.desktop
./usr/share/doc/dozovu/changelog.gz
./usr/share/doc/dozovu/copyright
./usr/share/icons/hicolor/scalable/apps/dozovu.svg
./usr/share/man/cs/man6/dozovu.6.gz
./usr/share/man/man6/dozovu.6.gz'
[ "$files" = "$expected" ] || e2e_fail "the package's files differ from the list: $(diff <(echo "$expected") <(echo "$files"))"
programs='^-rwxr-xr-x root/root .* \./usr/(games/dozovu|libexec/dozovu/dozovu-(report|serve))$'
[ "$(grep -cE "$programs" <<<"$contents")" = 3 ] ||
  e2e_fail "./usr/games/dozovu, its report and its class server are not executables owned by root"
strays="$(grep -vE "$programs" <<<"$contents" |
  grep -Ev '^(drwxr-xr-x|-rw-r--r--) root/root ')" || true
[ -z "$strays" ] || e2e_fail "entries with other modes or owners: $strays"

# The date of the source, found here as cmake/package-date.cmake finds it.
source_dir="$E2E_SRC_DIR"
epoch=""
if [ -e "$source_dir/.git" ] && command -v git >/dev/null 2>&1; then
  epoch="$(git -C "$source_dir" log -1 --format=%ct 2>/dev/null)" || epoch=""
fi
[ -n "$epoch" ] || epoch="$(dpkg-parsechangelog -l "$source_dir/docs/changelog" -S Timestamp)"
stamp="$(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S')"
for part in --fsys-tarfile --ctrl-tarfile; do
  others="$(dpkg-deb "$part" "$deb" | tar -tv --full-time --utc | awk -v t="$stamp" '$4 " " $5 != t')"
  [ -z "$others" ] || e2e_fail "members of the package's ${part#--} not dated $stamp: $others"
done
# The outer ar archive: each member's 60-byte header has its time at byte 16
# (12 bytes), its mode at 40 (8) and its size at 48 (10).
at=8
total="$(stat -c %s "$deb")"
members=0
while [ "$at" -lt "$total" ]; do
  header="$(dd if="$deb" bs=1 skip="$at" count=60 status=none)"
  read -r name <<<"${header:0:16}"
  read -r mtime <<<"${header:16:12}"
  read -r mode <<<"${header:40:8}"
  read -r size <<<"${header:48:10}"
  [[ "$size" =~ ^[0-9]+$ ]] || e2e_fail "no ar member header at byte $at of the package"
  [ "$mtime" = "$epoch" ] || e2e_fail "the package's ar member $name is dated $mtime, not $epoch"
  [ "$mode" = 100644 ] || e2e_fail "the package's ar member $name has mode $mode, not 100644"
  at=$((at + 60 + size + size % 2))
  members=$((members + 1))
done
[ "$members" = 3 ] || e2e_fail "the package's ar archive has $members members, not 3"

root="$E2E_WORK/unpacked"
dpkg-deb -x "$deb" "$root"
for program in usr/games/dozovu usr/libexec/dozovu/dozovu-report usr/libexec/dozovu/dozovu-serve; do
  if readelf -S --wide "$root/$program" | grep -qF ' .comment '; then
    e2e_fail "the packaged $program keeps its .comment section"
  fi
done
# Every shared library the program loads comes from a package it depends on.
checked=()
while read -r soname _ path _; do
  { [ -n "$path" ] && [ "$path" != "not" ]; } || e2e_fail "the unpacked program cannot find $soname"
  owner=""
  for p in "$path" "$(readlink -f "$path")" "${path#/usr}" "/usr${path}"; do
    owner="$(dpkg -S "$p" 2>/dev/null | head -1 | sed 's/[:,].*//')" && [ -n "$owner" ] && break
  done
  [ -n "$owner" ] || continue   # a library no package owns: nothing to depend on
  grep -q "\b$owner\b" <<<"$depends" || e2e_fail "the program loads $soname of $owner, which Depends lacks: $depends"
  checked+=("$soname:$owner")
done < <(ldd "$root/usr/games/dozovu" "$root/usr/libexec/dozovu/dozovu-report" | awk '$2 == "=>" { print $1, $2, $3 }')
[ ${#checked[@]} -gt 0 ] || e2e_fail "no shared library of the program was traced to a package"
[ "$("$root/usr/games/dozovu" --version </dev/null)" = "dozovu $E2E_VERSION" ] ||
  e2e_fail "the unpacked program says '$("$root/usr/games/dozovu" --version)'"
# The unpacked program finds its report beside it, under libexec.
printf '%s\n' '{"record":"start","run":"r1","seq":1,"format":2,"version":"1.0.0","candidate":"K-1","started":"2026-12-24T10:00:00Z","local":"2026-12-24T11:00:00+01:00","host":null,"columns":80,"rows":25,"term":null}' >"$E2E_WORK/one.jsonl"
report="$("$root/usr/games/dozovu" --report "$E2E_WORK/one.jsonl" --csv </dev/null 2>&1)" ||
  e2e_fail "the unpacked report failed: $report"
grep -q '^r1,K-1,' <<<"$report" || e2e_fail "the unpacked report printed: $report"
# The test's program itself never loads the report's library.
ldd "$root/usr/games/dozovu" | grep -q 'libsimdjson' && e2e_fail "the test's program loads simdjson"
# Linked statically, the program holds curses itself (and, but for the
# sanitizer builds, the C++ runtime); built as a distribution does, it
# depends on the system's.
if grep -q '^DOZOVU_STATIC:BOOL=ON' "$build/CMakeCache.txt"; then
  static=1
  ldd "$root/usr/games/dozovu" | grep -q 'libncursesw' && e2e_fail "the static build loads the shared curses"
else
  static=0
  for lib in libncursesw6 libtinfo6 libstdc++6; do
    grep -q "\b$lib\b" <<<"$depends" || e2e_fail "the shared build's Depends lacks $lib: $depends"
  done
fi
# --serve finds its helper beside the unpacked program (the site is missing here).
"$root/usr/games/dozovu" --serve 0 --record "$E2E_WORK/r.jsonl" --open --site "$E2E_WORK/none" \
  </dev/null >/dev/null 2>"$E2E_WORK/serve.err" && e2e_fail "--serve without a site started"
grep -q 'stranka testu' "$E2E_WORK/serve.err" ||
  e2e_fail "the unpacked program's --serve: $(cat "$E2E_WORK/serve.err")"
gzip -dc "$root/usr/share/doc/dozovu/changelog.gz" | head -1 | grep -q "^dozovu ($E2E_VERSION) " ||
  e2e_fail "the changelog's latest entry is not version $E2E_VERSION"

summary="package: $(basename "$deb"), the game in /usr/games, its report in /usr/libexec/dozovu and their data, dated $stamp, Depends: $depends (covers ${checked[*]}); the unpacked program runs"
command -v lintian >/dev/null 2>&1 || { echo "$summary; SKIP: no lintian"; exit 77; }
# A static build embeds curses on purpose; nothing else may be reported.
suppress=()
[ "$static" = 0 ] || suppress=(--suppress-tags embedded-library)
lintian --fail-on error,warning "${suppress[@]}" "$deb" >"$E2E_WORK/lintian.log" 2>&1 ||
  e2e_fail "lintian: $(grep -v 'running with root privileges' "$E2E_WORK/lintian.log")"
reported="$(grep -E '^[EW]: ' "$E2E_WORK/lintian.log")" || true
[ -z "$reported" ] || e2e_fail "lintian: $reported"
echo "$summary; lintian clean${suppress[*]:+ (static: ${suppress[*]})}"
