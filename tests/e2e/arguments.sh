#!/usr/bin/env bash
# The command line: --help (-h) tells what the program is, its keys and its
# exit statuses; --version (-V) gives the project's version; output that
# cannot be written is an error; anything else is a usage error (status 2,
# one line on stderr that names the argument and points at --help). None of
# it needs a terminal.
source "$(dirname "$0")/base.sh"

w="$E2E_WORK"
# run NAME ARGS...: the program with ARGS, stdin and stdout no terminal.
run() {
  local name="$1"
  shift
  "$DOZOVU_BIN" "$@" </dev/null >"$w/$name.out" 2>"$w/$name.err"
  echo $? >"$w/$name.rc"
}
e2e_need_program
e2e_read_version
for opt in --version -V; do
  run version "$opt"
  [ "$(cat "$w/version.rc")" = 0 ] || e2e_fail "$opt: exit status $(cat "$w/version.rc")"
  [ "$(cat "$w/version.out")" = "dozovu $E2E_VERSION" ] || e2e_fail "$opt printed '$(cat "$w/version.out")', expected 'dozovu $E2E_VERSION'"
  [ ! -s "$w/version.err" ] || e2e_fail "$opt wrote to stderr"
done

run help --help
[ "$(cat "$w/help.rc")" = 0 ] || e2e_fail "--help: exit status $(cat "$w/help.rc")"
[ ! -s "$w/help.err" ] || e2e_fail "--help wrote to stderr"
run short_help -h
[ "$(cat "$w/short_help.rc")" = 0 ] || e2e_fail "-h: exit status $(cat "$w/short_help.rc")"
cmp -s "$w/help.out" "$w/short_help.out" || e2e_fail "-h does not print what --help prints"
# What it is, how it is called, its keys, its exit statuses, its environment.
for want in \
  '^dozovu - casovany test inteligence' \
  'Pouziti: dozovu \[-h \| --help \| -V \| --version\]' \
  '^Klavesy:' 'Sipka nahoru/dolu, Home, End' '^ +Enter ' '^ +Backspace ' '^ +Mezernik ' \
  '^ +Ctrl\+S \(nebo Pause\) ' '^ +Ctrl\+Z ' '^ +Ctrl\+C ' \
  '^Navratove hodnoty:' '^ +0  radny konec' '^ +1  neni k dispozici terminal' \
  '^ +2  chybne argumenty' '^ +3  vnitrni chyba programu' \
  'TERM' 'NO_COLOR'; do
  grep -Eq -- "$want" "$w/help.out" || e2e_fail "--help lacks /$want/"
done
# Plain ASCII, lines that fit the 80-column screen it talks about.
LC_ALL=C grep -q '[^ -~]' "$w/help.out" && e2e_fail "--help is not plain ASCII"
awk 'length > 79 { exit 1 }' "$w/help.out" || e2e_fail "--help has lines longer than 79 characters"

# Output that goes nowhere: a full device, a closed stdout.
for opt in --help -h --version -V; do
  "$DOZOVU_BIN" "$opt" </dev/null >/dev/full 2>"$w/full.err"
  rc=$?
  [ "$rc" != 0 ] || e2e_fail "$opt to /dev/full: exit status 0"
  [ -s "$w/full.err" ] || e2e_fail "$opt to /dev/full: nothing on stderr"
  "$DOZOVU_BIN" "$opt" </dev/null >&- 2>"$w/closed.err"
  rc=$?
  [ "$rc" != 0 ] || e2e_fail "$opt with stdout closed: exit status 0"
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
  [ "$(cat "$w/bad$i.rc")" = 2 ] || e2e_fail "$what: exit status $(cat "$w/bad$i.rc"), expected 2"
  [ "$(wc -l <"$w/bad$i.err")" = 1 ] || e2e_fail "$what: stderr is not one line: $(cat "$w/bad$i.err")"
  grep -qF -- "'$named'" "$w/bad$i.err" || e2e_fail "$what: stderr does not name '$named': $(cat "$w/bad$i.err")"
  grep -qF -- "--help" "$w/bad$i.err" || e2e_fail "$what: stderr does not point at --help: $(cat "$w/bad$i.err")"
  [ ! -s "$w/bad$i.out" ] || e2e_fail "$what: something on stdout"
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
echo "arguments: --version/-V give dozovu $E2E_VERSION, --help/-h complete, write errors fail, $i bad command lines give status 2 naming the argument"
