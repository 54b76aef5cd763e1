#!/usr/bin/env bash
# The manual pages as built (English and Czech, before compression): both
# pass groff's and mandoc's checks without a warning, carry the version and
# every section a reader looks for, and the Czech page names the same exit
# statuses, options and keys as the English one. The desktop entry passes
# its validator where one is installed.
source "$(dirname "$0")/base.sh"

build="$DOZOVU_BUILD_DIR"
src="$E2E_SRC_DIR"
e2e_read_version
en="$build/docs/dozovu.6"
cs="$build/docs/cs/dozovu.6"
if ! { [ -f "$en" ] && [ -f "$cs" ]; }; then e2e_fail "no configured manual pages in $build/docs"; fi
command -v groff >/dev/null 2>&1 || command -v mandoc >/dev/null 2>&1 ||
  { echo "SKIP: neither groff nor mandoc"; exit 77; }

# lint PAGE: what groff and mandoc (those installed) say about PAGE.
lint() {
  if command -v groff >/dev/null 2>&1; then
    groff -man -k -ww -z -Tutf8 "$1" 2>&1
  fi
  if command -v mandoc >/dev/null 2>&1; then
    # Style notes count too, except line length: mandoc measures UTF-8 text
    # in its escaped form.
    mandoc -Tlint -W style "$1" 2>&1 | grep -v 'STYLE: input text line longer than 80 bytes'
  fi
  return 0
}
# rendered PAGE: the page as a reader sees it, without overstrikes.
rendered() {
  if command -v groff >/dev/null 2>&1; then
    groff -man -k -Tutf8 -P-c "$1" 2>/dev/null | sed 's/.\x08//g'
  else
    mandoc -Tutf8 "$1" | sed 's/.\x08//g'
  fi
}
# section TEXT HEADING: the body of one section of a rendered page.
section() { awk -v h="$2" '/^[^ ]/ { on = ($0 == h); next } on' <<<"$1"; }

for page in "$en" "$cs"; do
  out="$(lint "$page")"
  [ -z "$out" ] || e2e_fail "$(basename "$(dirname "$page")")/$(basename "$page"): $out"
  grep -q '@[A-Z_]*@' "$page" && e2e_fail "$page has an unreplaced @VARIABLE@"
  grep -q "\"dozovu $E2E_VERSION\"" "$page" || e2e_fail "$page: the header does not carry version $E2E_VERSION"
done
iconv -f UTF-8 -t UTF-8 "$cs" >/dev/null 2>&1 || e2e_fail "the Czech page is not valid UTF-8"
grep -q '[ěščřžýáíéůú]' "$cs" || e2e_fail "the Czech page has no diacritics"

en_text="$(rendered "$en")"
cs_text="$(rendered "$cs")"
for h in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS "EXIT STATUS" ENVIRONMENT "SEE ALSO" AUTHORS; do
  grep -qx "$h" <<<"$en_text" || e2e_fail "the English page has no section $h"
done
for h in JMÉNO POUŽITÍ POPIS VOLBY KLÁVESY "NÁVRATOVÁ HODNOTA" PROSTŘEDÍ "DALŠÍ INFORMACE" AUTOŘI; do
  grep -qx "$h" <<<"$cs_text" || e2e_fail "the Czech page has no section $h"
done
[ "$(grep -c '^[^ ]' <<<"$en_text")" = "$(grep -c '^[^ ]' <<<"$cs_text")" ] ||
  e2e_fail "the two pages have different sections"

env_text="$(section "$en_text" ENVIRONMENT)"
for v in TERM LANG LC_ALL LC_CTYPE NO_COLOR; do
  grep -qw "$v" <<<"$env_text" || e2e_fail "ENVIRONMENT lacks $v"
done
grep -q 'UTF-8' <<<"$env_text" || e2e_fail "ENVIRONMENT does not say what a UTF-8 locale changes"
keys_text="$(section "$en_text" KEYS)"
for k in Up Down Home End Enter Backspace Ctrl+S Pause Ctrl+Z Ctrl+C; do
  grep -qF "$k" <<<"$keys_text" || e2e_fail "KEYS lacks $k"
done
# Both pages give the same exit statuses, the same options and key names.
statuses() { section "$1" "$2" | sed -nE 's/^ {7}([0-9]+)$/\1/p; s/^ {7}([0-9]+) {2,}.*/\1/p' | tr '\n' ' '; }
en_st="$(statuses "$en_text" "EXIT STATUS")"
cs_st="$(statuses "$cs_text" "NÁVRATOVÁ HODNOTA")"
if [ -z "$en_st" ] || [ "$en_st" != "$cs_st" ]; then
  e2e_fail "exit statuses differ: English '$en_st', Czech '$cs_st'"
fi
for s in $("$DOZOVU_BIN" --help | sed -nE 's/^  ([0-9]+)  .*/\1/p'); do
  grep -qw "$s" <<<"$en_st" || e2e_fail "EXIT STATUS lacks status $s that --help lists"
done
for o in -h --help -V --version; do
  grep -qF -- "$o" <<<"$(section "$cs_text" VOLBY)" || e2e_fail "the Czech OPTIONS lack $o"
  grep -qF -- "$o" <<<"$(section "$en_text" OPTIONS)" || e2e_fail "the English OPTIONS lack $o"
done
for k in Home End Enter Backspace Ctrl+S Pause Ctrl+Z Ctrl+C; do
  grep -qF "$k" <<<"$(section "$cs_text" KLÁVESY)" || e2e_fail "the Czech KEYS lack $k"
done

desktop="$src/docs/dozovu.desktop"
if command -v desktop-file-validate >/dev/null 2>&1; then
  out="$(desktop-file-validate "$desktop" 2>&1)" || e2e_fail "desktop entry: $out"
fi
grep -qx 'Terminal=true' "$desktop" || e2e_fail "the desktop entry does not ask for a terminal"
grep -Eqx 'Categories=(.*;)?Game;(.*;)?Education;(.*;)?' "$desktop" ||
  grep -Eqx 'Categories=(.*;)?Education;(.*;)?Game;(.*;)?' "$desktop" ||
  e2e_fail "the desktop entry is not in Game and Education"
echo "manuals: English and Czech pages lint clean, sections and exit statuses ($en_st) match"
