#!/usr/bin/env bash
# Installation: `cmake --install` into a fresh prefix puts the program at
# bin/dozovu, its report at libexec/dozovu/dozovu-report, and beside them
# exactly their data: the gzipped manual pages (English and Czech), the
# desktop entry, the icon, the copyright and the changelog. The installed
# program runs, finds its report, and the installed manuals open with man
# without a warning.
source "$(dirname "$0")/base.sh"

e2e_need cmake
build="$DOZOVU_BUILD_DIR"
[ -f "$build/cmake_install.cmake" ] || e2e_fail "no configured build at $build"
e2e_read_version

prefix="$E2E_WORK/prefix"
cmake --install "$build" --prefix "$prefix" >"$E2E_WORK/install.log" 2>&1 ||
  e2e_fail "cmake --install failed: $(cat "$E2E_WORK/install.log")"
expected='./bin/dozovu
./libexec/dozovu/dozovu-report
./libexec/dozovu/dozovu-serve
./share/applications/dozovu.desktop
./share/doc/dozovu/changelog.gz
./share/doc/dozovu/copyright
./share/icons/hicolor/scalable/apps/dozovu.svg
./share/man/cs/man6/dozovu.6.gz
./share/man/man6/dozovu.6.gz'
found="$(cd "$prefix" && find . ! -type d | LC_ALL=C sort)"
[ "$found" = "$expected" ] || e2e_fail "installed files differ from the list: $(diff <(echo "$expected") <(echo "$found"))"
bin="$prefix/bin/dozovu"
[ -x "$bin" ] || e2e_fail "bin/dozovu is not executable"
[ "$("$bin" --version </dev/null)" = "dozovu $E2E_VERSION" ] || e2e_fail "the installed program says '$("$bin" --version)'"
# The installed program's report, found from where the program lies.
printf '%s\n' '{"record":"start","run":"r1","seq":1,"format":2,"version":"1.0.0","candidate":"K-1","started":"2026-12-24T10:00:00Z","local":"2026-12-24T11:00:00+01:00","host":null,"columns":80,"rows":25,"term":null}' >"$E2E_WORK/one.jsonl"
report="$("$bin" --report "$E2E_WORK/one.jsonl" --csv </dev/null 2>&1)" || e2e_fail "the installed report failed: $report"
grep -q '^r1,K-1,' <<<"$report" || e2e_fail "the installed report printed: $report"
for f in share/applications/dozovu.desktop share/doc/dozovu/copyright share/icons/hicolor/scalable/apps/dozovu.svg; do
  [ ! -x "$prefix/$f" ] || e2e_fail "$f is executable"
done

# The compressed files: gzip, no time stamp or name in the header, and the
# manuals as built.
for f in share/man/man6/dozovu.6.gz share/man/cs/man6/dozovu.6.gz share/doc/dozovu/changelog.gz; do
  gzip -t "$prefix/$f" 2>/dev/null || e2e_fail "$f is not gzip"
  header="$(od -An -tx1 -N8 "$prefix/$f" | tr -d ' \n')"
  [ "${header:6:10}" = "0000000000" ] || e2e_fail "$f has a name or time stamp in its gzip header ($header)"
done
cmp -s <(gzip -dc "$prefix/share/man/man6/dozovu.6.gz") "$build/docs/dozovu.6" || e2e_fail "the installed English manual is not the built one"
cmp -s <(gzip -dc "$prefix/share/man/cs/man6/dozovu.6.gz") "$build/docs/cs/dozovu.6" || e2e_fail "the installed Czech manual is not the built one"
gzip -dc "$prefix/share/doc/dozovu/changelog.gz" | head -1 | grep -q "^dozovu ($E2E_VERSION) " ||
  e2e_fail "the changelog's latest entry is not version $E2E_VERSION"
grep -q '^Format: ' "$prefix/share/doc/dozovu/copyright" || e2e_fail "the copyright file is not machine-readable"

# As a reader opens them.
how="unchecked (no man)"
if command -v man >/dev/null 2>&1 && command -v groff >/dev/null 2>&1; then
  for f in share/man/man6/dozovu.6.gz share/man/cs/man6/dozovu.6.gz; do
    out="$(MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 "$prefix/$f" 2>&1 >"$E2E_WORK/page.txt")"
    [ -z "$out" ] || e2e_fail "man warns about $f: $out"
    grep -q 'dozovu' "$E2E_WORK/page.txt" || e2e_fail "man shows nothing of $f"
  done
  how="opened with man"
fi
echo "install: bin/dozovu (--version $E2E_VERSION), libexec/dozovu/dozovu-report (a report run through the program) and their six data files; manuals $how"
