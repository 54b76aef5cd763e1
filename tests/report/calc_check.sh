#!/usr/bin/env bash
# The workbook of --xlsx as LibreOffice Calc shows it, in a Czech and in an
# English locale: Czech letters, numbers with the locale's decimal sign,
# booleans in the locale's words, date-times, typed answers as text. Calc
# (Debian: libreoffice-calc-nogui) is heavy for CI: without it the check is
# skipped. Run it by hand with
#   DOZOVU_BIN=build/dozovu tests/report/calc_check.sh
set -euo pipefail
soffice=$(command -v soffice || true)
[ -n "$soffice" ] || { echo "SKIP: no LibreOffice (soffice)"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One finished run with a typed answer that looks like a formula.
{
  printf '%s\n' '{"record":"start","run":"c1","seq":1,"format":2,"version":"1.0.0","candidate":"Žofie Šťastná","started":"2026-12-24T10:00:00Z","local":"2026-12-24T11:00:00+01:00","host":"pc","columns":80,"rows":25,"term":"xterm"}'
  printf '%s\n' '{"record":"item","run":"c1","seq":2,"item":11,"group":2,"typed":"=1+1","correct":false,"seconds":12.5,"at":20}'
  printf '%s\n' '{"record":"end","run":"c1","seq":3,"how":"finished","score":0,"percentage":0,"band":1,"rating":"x","answered":1,"pauses":0,"pausedSeconds":0,"testSeconds":754.25,"ended":"2026-12-24T10:40:00Z"}'
} >"$work/record.jsonl"
"$DOZOVU_BIN" --report "$work/record.jsonl" --xlsx "$work/book.xlsx"

# shown LOCALE: the sheets as Calc shows them, as CSV (semicolons).
shown() {
  mkdir -p "$work/$1"
  LANG="$1.UTF-8" LC_ALL="$1.UTF-8" HOME="$work/home-$1" timeout 120 "$soffice" --headless \
    --convert-to "csv:Text - txt - csv (StarCalc):59,34,76,1,,0,false,true,true,false,false,-1" \
    --outdir "$work/$1" "$work/book.xlsx" >/dev/null 2>&1 || fail "Calc could not convert the workbook"
}
for locale in cs_CZ en_US; do
  shown "$locale"
  runs="$work/$locale/book-runs.csv"
  answers="$work/$locale/book-answers.csv"
  { [ -f "$runs" ] && [ -f "$answers" ]; } || fail "$locale: Calc did not find the sheets"
  case $locale in
    cs_CZ) yes=PRAVDA no=NEPRAVDA seconds=754,250 ;;
    en_US) yes=TRUE no=FALSE seconds=754.250 ;;
  esac
  row=$(sed -n 2p "$runs")
  for want in "c1;Žofie Šťastná;2026-12-24 11:00:00;+01:00;" ";finished;dokoncen;$yes;0;" \
              ";$seconds;2026-12-24 11:40:00"; do
    [[ "$row" == *"$want"* ]] || fail "$locale: the runs sheet shows '$row', not '$want'"
  done
  row=$(sed -n 2p "$answers")
  [[ "$row" == *";=1+1;"*";$no;"* ]] || fail "$locale: the answers sheet shows '$row'"
done
echo "calc: the workbook reads right in Calc under cs_CZ and en_US"
