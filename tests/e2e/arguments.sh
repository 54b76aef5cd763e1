#!/usr/bin/env bash
# The command line: --help tells what the program is, its keys and its exit
# statuses; --version gives the project's version; anything else is a usage
# error (status 2, one line on stderr). None of it needs a terminal.
source "$(dirname "$0")/lib.sh"

w="$E2E_WORK"
fail() { echo "FAIL: $*" >&2; exit 1; }
# run NAME ARGS...: the program with ARGS, stdin and stdout no terminal.
run() {
  local name="$1"
  shift
  "$DOZOVU_BIN" "$@" </dev/null >"$w/$name.out" 2>"$w/$name.err"
  echo $? >"$w/$name.rc"
}
[ -x "$DOZOVU_BIN" ] || fail "no program at $DOZOVU_BIN"

version="$(sed -nE 's/^project\(dozovu VERSION ([0-9.]+).*/\1/p' "$E2E_LIB_DIR/../../CMakeLists.txt")"
[ -n "$version" ] || fail "no project version in CMakeLists.txt"
run version --version
[ "$(cat "$w/version.rc")" = 0 ] || fail "--version: exit status $(cat "$w/version.rc")"
[ "$(cat "$w/version.out")" = "dozovu $version" ] || fail "--version printed '$(cat "$w/version.out")', expected 'dozovu $version'"
[ ! -s "$w/version.err" ] || fail "--version wrote to stderr"

run help --help
[ "$(cat "$w/help.rc")" = 0 ] || fail "--help: exit status $(cat "$w/help.rc")"
[ ! -s "$w/help.err" ] || fail "--help wrote to stderr"
# What it is, how it is called, its keys, its exit statuses, its environment.
for want in \
  '^dozovu - casovany test inteligence' \
  'Pouziti: dozovu \[--help \| --version\]' \
  '^Klavesy:' 'Sipka nahoru/dolu, Home, End' '^ +Enter ' '^ +Backspace ' '^ +Mezernik ' \
  '^ +Ctrl\+S \(nebo Pause\) ' '^ +Ctrl\+Z ' '^ +Ctrl\+C ' \
  '^Navratove hodnoty:' '^ +0  radny konec' '^ +1  neni k dispozici terminal' \
  '^ +2  chybne argumenty' '^ +3  vnitrni chyba programu' \
  'TERM' 'NO_COLOR'; do
  grep -Eq -- "$want" "$w/help.out" || fail "--help lacks /$want/"
done
# Plain ASCII, lines that fit the 80-column screen it talks about.
LC_ALL=C grep -q '[^ -~]' "$w/help.out" && fail "--help is not plain ASCII"
awk 'length > 79 { exit 1 }' "$w/help.out" || fail "--help has lines longer than 79 characters"

usage="Pouziti: dozovu [--help | --version]"
i=0
for args in "-x" "foo" "--help extra" "--version --help" "-h" "--HELP" "--help=1" "" "--"; do
  i=$((i + 1))
  if [ -z "$args" ]; then
    run "bad$i" ""
  else
    read -ra words <<<"$args"
    run "bad$i" "${words[@]}"
  fi
  what="arguments '${args}'"
  [ "$(cat "$w/bad$i.rc")" = 2 ] || fail "$what: exit status $(cat "$w/bad$i.rc"), expected 2"
  [ "$(cat "$w/bad$i.err")" = "$usage" ] || fail "$what: stderr '$(cat "$w/bad$i.err")'"
  [ ! -s "$w/bad$i.out" ] || fail "$what: something on stdout"
done
echo "arguments: --version gives dozovu $version, --help complete, $i bad command lines give status 2 and the usage line"
