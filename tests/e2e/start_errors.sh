#!/usr/bin/env bash
# Without a usable terminal the program prints one line on stderr, exits 1
# and leaves the terminal alone: no mode changed, nothing written to it.
source "$(dirname "$0")/lib.sh"
e2e_need_tmux

w="$E2E_WORK"
cases=(
  "no-stdin|TERM=xterm-256color|</dev/null|dozovu: standardni vstup neni terminal."
  "no-stdout|TERM=xterm-256color|>$w/no-stdout.out|dozovu: standardni vystup neni terminal."
  "unset|-u TERM||dozovu: promenna TERM neni nastavena."
  "empty|TERM=||dozovu: promenna TERM neni nastavena."
  "unknown|TERM=xyz-nonesuch||dozovu: terminal TERM=xyz-nonesuch neznam."
  "dumb|TERM=dumb||dozovu: terminal TERM=dumb neumi ovladat obrazovku."
)
{
  echo "stty -g >'$w/before'"
  for c in "${cases[@]}"; do
    IFS='|' read -r name envarg redirect _ <<<"$c"
    echo "env $envarg '$DOZOVU_BIN' 2>'$w/$name.err' $redirect"
    echo "echo \$? >'$w/$name.rc'"
  done
  echo "stty -g >'$w/after'"
  echo "echo done >'$w/done'"
  echo "exec cat >/dev/null"
} >"$w/errors.sh"
e2e_start_command "sh '$w/errors.sh'"
e2e_wait_for "the runs to finish" test -s "$w/done"

for c in "${cases[@]}"; do
  IFS='|' read -r name _ _ message <<<"$c"
  [ "$(cat "$w/$name.err")" = "$message" ] || e2e_fail "$name: stderr was '$(cat "$w/$name.err")'"
  [ "$(wc -l <"$w/$name.err")" = 1 ] || e2e_fail "$name: stderr is not one line"
  [ "$(cat "$w/$name.rc")" = 1 ] || e2e_fail "$name: exit status $(cat "$w/$name.rc")"
done
[ ! -s "$w/no-stdout.out" ] || e2e_fail "no-stdout: something on stdout"
[ "$(cat "$w/before")" = "$(cat "$w/after")" ] || e2e_fail "tty modes changed"
e2e_screen_matches '[^ ]' && e2e_fail "something was written to the terminal"
echo "PASS"
