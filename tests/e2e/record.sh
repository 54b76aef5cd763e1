#!/usr/bin/env bash
# The run's record (--record FILE --candidate ID) in a real terminal:
# - a bad record file (a folder, a path in a missing folder, a FIFO, a file
#   the user may not write, as an unprivileged user) gives one line on
#   stderr and status 2 at once, and the terminal is left alone;
# - killed with SIGKILL in item 5, the file holds the start line and four
#   whole item lines, and --report says the run did not end;
# - ended by SIGTERM in item 5, the handler adds the prepared end line;
# - the quit path from the menu ends the record with its own end line;
# - the pause key, a suspension and the too-small notice each leave a pause
#   line of their cause, before the line of the item they fell in.
source "$(dirname "$0")/lib.sh"
e2e_need_tmux

w="$E2E_WORK"
real_bin="$DOZOVU_BIN"

# Bad record files, run one after another in a pane of their own.
mkdir "$w/folder"
mkfifo -m 0666 "$w/fifo"
: >"$w/locked"
chmod 0444 "$w/locked"
chmod 0711 "$w"  # an unprivileged user may reach the files by name
as_user=""
if [ "$(id -u)" = 0 ]; then as_user="setpriv --reuid=nobody --regid=nogroup --clear-groups"; fi
# name # record file # stderr
cases=(
  "folder#$w/folder#dozovu: zaznam '$w/folder' nelze otevrit: je to slozka, ne soubor."
  "missing#$w/missing/run.jsonl#dozovu: zaznam '$w/missing/run.jsonl' nelze otevrit: slozka, ve ktere ma byt, neexistuje."
  "fifo#$w/fifo#dozovu: zaznam '$w/fifo' nelze otevrit: neni to obycejny soubor."
  "locked#$w/locked#dozovu: zaznam '$w/locked' nelze otevrit: chybi pravo zapisu."
)
{
  echo "stty -g >'$w/before'"
  for c in "${cases[@]}"; do
    IFS='#' read -r name file _ <<<"$c"
    echo "s=\$(date +%s%N)"
    echo "$as_user '$real_bin' --record '$file' --candidate 'Jiří Novák' 2>'$w/$name.err'; echo \$? >'$w/$name.rc'"
    echo "e=\$(date +%s%N); echo \$(((e - s) / 1000000)) >'$w/$name.ms'"
  done
  echo "stty -g >'$w/after'"
  echo "echo done >'$w/done'"
  echo "exec cat >/dev/null"
} >"$w/bad.sh"
e2e_start_command "TERM=xterm-256color sh '$w/bad.sh'"
e2e_wait_for "the bad record files to be tried" test -s "$w/done"
for c in "${cases[@]}"; do
  IFS='#' read -r name _ message <<<"$c"
  [ "$(cat "$w/$name.err")" = "$message" ] || e2e_fail "$name: stderr was '$(cat -v "$w/$name.err")'"
  [ "$(cat "$w/$name.rc")" = 2 ] || e2e_fail "$name: exit status $(cat "$w/$name.rc")"
  ms="$(cat "$w/$name.ms")"
  [ "$ms" -lt 1000 ] || e2e_fail "$name: took $ms ms"
done
[ -s "$w/locked" ] && e2e_fail "the locked file was written"
[ "$(cat "$w/before")" = "$(cat "$w/after")" ] || e2e_fail "tty modes changed"
e2e_screen_matches '[^ ]' && e2e_fail "something was written to the terminal"
e2e_expect_normal_screen
e2e_stop

# The program with a record, started as e2e_start starts it.
start_recorded() {
  printf '#!/bin/sh\nexec %q --record %q --candidate %q\n' "$real_bin" "$1" "Jiří Novák" >"$w/recorded"
  chmod +x "$w/recorded"
  DOZOVU_BIN="$w/recorded" e2e_start xterm-256color
}
lines_are() { [ "$(wc -l <"$1")" = "$2" ]; }
# Every line whole: one JSON object from brace to brace, of its kind.
expect_lines() {
  local file="$1" n=0 kind line
  shift
  while IFS= read -r line; do
    n=$((n + 1))
    kind="${!n}"
    [[ "$line" == "{\"record\":\"$kind\","*"}" ]] || e2e_fail "line $n of $file is not a whole $kind line: $line"
  done <"$file"
  [ "$n" = $# ] || e2e_fail "$file has $n lines, expected $#"
}
to_item_5() {
  e2e_to_first_item
  e2e_keys Enter Enter Enter Enter
  e2e_wait_text 1 60 "Otazka cislo: 5"
  # Item 4's line follows the screen of item 5.
  e2e_wait_for "four item lines" lines_are "$1" 5
}

# SIGKILL: no handler runs, every line written before stays.
start_recorded "$w/killed.jsonl"
to_item_5 "$w/killed.jsonl"
e2e_signal KILL
e2e_wait_exit
[ "$E2E_STATUS" = 137 ] || e2e_fail "exit status $E2E_STATUS after SIGKILL"
expect_lines "$w/killed.jsonl" start item item item item
grep -q '"candidate":"Jiří Novák"' "$w/killed.jsonl" || e2e_fail "no candidate in the start line"
"$real_bin" --report "$w/killed.jsonl" >"$w/killed.report" 2>"$w/killed.report.err" ||
  e2e_fail "--report failed: $(cat "$w/killed.report.err")"
[ ! -s "$w/killed.report.err" ] || e2e_fail "--report complained: $(cat "$w/killed.report.err")"
grep -Eq '^[0-9a-f]{8}  .*  Jiří Novák +4 +0 +neskoncil$' "$w/killed.report" ||
  e2e_fail "--report does not say the run did not end: $(cat "$w/killed.report")"
e2e_stop

# SIGTERM: the terminal comes back and the prepared end line is written.
start_recorded "$w/term.jsonl"
to_item_5 "$w/term.jsonl"
e2e_signal TERM
e2e_wait_exit
[ "$E2E_STATUS" = 143 ] || e2e_fail "exit status $E2E_STATUS after SIGTERM"
e2e_check_tty_restored
expect_lines "$w/term.jsonl" start item item item item end
grep -q '"how":"signal"' "$w/term.jsonl" || e2e_fail "the end line does not name the signal"
"$real_bin" --report "$w/term.jsonl" | grep -q 'ukoncen signalem$' || e2e_fail "--report does not show the signal"
e2e_stop

# The quit path: the start line and the end line, nothing between.
start_recorded "$w/quit.jsonl"
e2e_wait_screen 'ＤＯ  －  ＺＯＶＵ'
e2e_keys Space
e2e_wait_text 10 30 "   Start programu   "
e2e_keys Down Enter
e2e_wait_text 10 10 "Dekuji a tesim se na dalsi spolupraci"
e2e_keys x
e2e_wait_exit
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS after the quit path"
e2e_check_tty_restored
expect_lines "$w/quit.jsonl" start end
grep -q '"how":"quit"' "$w/quit.jsonl" || e2e_fail "the end line is not the quit path's"
[ "$(stat -c %a "$w/quit.jsonl")" = 600 ] || e2e_fail "the record is not mode 0600"
e2e_stop

# Pauses of each cause in item 1, from an interactive shell (for fg).
shell_line() {
  e2e_keys -l "$1"
  e2e_keys Enter
}
lines_of() { [ "$(grep -c "\"record\":\"$2\"" "$1")" = "$3" ]; }
e2e_start_command "env -u NO_COLOR PS1='$ ' TERM=xterm-256color bash --norc --noprofile -i"
e2e_wait_row 1 '^\$'
shell_line "sh -c 'echo \$\$ >$w/pid; exec \"\$0\" --record $w/pauses.jsonl' '$real_bin'; echo status \$?"
e2e_wait_for "the program to start" test -s "$w/pid"
E2E_PID="$(cat "$w/pid")"
e2e_to_first_item
e2e_keys C-s x  # a pause, ended by a key that is swallowed
e2e_wait_for "the pause key's line" lines_of "$w/pauses.jsonl" pause 1
e2e_keys C-z
e2e_wait_screen 'Stopped'
shell_line "fg"
e2e_wait_text 1 60 "Otazka cislo: 1"
e2e_wait_for "the suspension's line" lines_of "$w/pauses.jsonl" pause 2
e2e_resize 70x20
e2e_wait_screen 'Okno je prilis male'
e2e_resize 80x25
e2e_wait_text 1 60 "Otazka cislo: 1"
e2e_wait_for "the notice's line" lines_of "$w/pauses.jsonl" pause 3
e2e_keys Enter
e2e_wait_text 1 60 "Otazka cislo: 2"
e2e_keys C-c
# The shell gave up the rest of its command line at the suspension: the end
# shows as the program gone and its end line written.
program_gone() { ! e2e_alive "$E2E_PID"; }
e2e_wait_for "the program to end" program_gone
e2e_wait_for "the end line" lines_of "$w/pauses.jsonl" end 1
expect_lines "$w/pauses.jsonl" start pause pause pause item end
n=0
for cause in pause-key suspend too-small; do
  n=$((n + 1))
  sed -n "$((n + 1))p" "$w/pauses.jsonl" | grep -Eq "\"cause\":\"$cause\",\"at\":[0-9.]+,\"seconds\":[0-9.]+\}" ||
    e2e_fail "pause line $n is not one of $cause: $(sed -n "$((n + 1))p" "$w/pauses.jsonl")"
done
grep -q '"how":"break"' "$w/pauses.jsonl" || e2e_fail "the end line is not the break's"
echo "record: bad files refused at once (${#cases[@]}), SIGKILL and SIGTERM in item 5, quit path, pauses of each cause"
