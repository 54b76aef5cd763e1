#!/usr/bin/env bash
# The command line: --help (-h) tells what the program is, its keys and its
# exit statuses; --version (-V) gives the project's version; output that
# cannot be written is an error; anything else is a usage error (status 2,
# one line on stderr that names the argument and points at --help). None of
# it needs a terminal.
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
for opt in --version -V; do
  run version "$opt"
  [ "$(cat "$w/version.rc")" = 0 ] || fail "$opt: exit status $(cat "$w/version.rc")"
  [ "$(cat "$w/version.out")" = "dozovu $version" ] || fail "$opt printed '$(cat "$w/version.out")', expected 'dozovu $version'"
  [ ! -s "$w/version.err" ] || fail "$opt wrote to stderr"
done

run help --help
[ "$(cat "$w/help.rc")" = 0 ] || fail "--help: exit status $(cat "$w/help.rc")"
[ ! -s "$w/help.err" ] || fail "--help wrote to stderr"
run short_help -h
[ "$(cat "$w/short_help.rc")" = 0 ] || fail "-h: exit status $(cat "$w/short_help.rc")"
cmp -s "$w/help.out" "$w/short_help.out" || fail "-h does not print what --help prints"
# What it is, how it is called, its keys, its exit statuses, its environment.
for want in \
  '^dozovu - casovany test inteligence' \
  'Pouziti: dozovu \[-h \| --help \| -V \| --version\]' \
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

# Output that goes nowhere: a full device, a closed stdout.
for opt in --help -h --version -V; do
  "$DOZOVU_BIN" "$opt" </dev/null >/dev/full 2>"$w/full.err"
  rc=$?
  [ "$rc" != 0 ] || fail "$opt to /dev/full: exit status 0"
  [ -s "$w/full.err" ] || fail "$opt to /dev/full: nothing on stderr"
  "$DOZOVU_BIN" "$opt" </dev/null >&- 2>"$w/closed.err"
  rc=$?
  [ "$rc" != 0 ] || fail "$opt with stdout closed: exit status 0"
done

# Bad command lines: each row is the arguments (one per |) and the argument
# the message must name.
i=0
while IFS='#' read -r args named; do
  i=$((i + 1))
  IFS='|' read -r -a argv <<<"$args"
  [ -n "$args" ] || argv=("")
  run "bad$i" "${argv[@]}"
  what="arguments '${args}'"
  [ "$(cat "$w/bad$i.rc")" = 2 ] || fail "$what: exit status $(cat "$w/bad$i.rc"), expected 2"
  [ "$(wc -l <"$w/bad$i.err")" = 1 ] || fail "$what: stderr is not one line: $(cat "$w/bad$i.err")"
  grep -qF -- "'$named'" "$w/bad$i.err" || fail "$what: stderr does not name '$named': $(cat "$w/bad$i.err")"
  grep -qF -- "--help" "$w/bad$i.err" || fail "$what: stderr does not point at --help: $(cat "$w/bad$i.err")"
  [ ! -s "$w/bad$i.out" ] || fail "$what: something on stdout"
done <<'ROWS'
-x#-x
foo#foo
--help|extra#extra
extra|--version#extra
--HELP#--HELP
--help=1#--help=1
-hV#-hV
--#--
-#-
#
ROWS
echo "arguments: --version/-V give dozovu $version, --help/-h complete, write errors fail, $i bad command lines give status 2 naming the argument"
