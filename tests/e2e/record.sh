#!/usr/bin/env bash
# The run's record (--record FILE --candidate ID) in a real terminal:
# - a bad record file (a folder, a path in a missing folder, a FIFO, a file
#   the user may not write, as an unprivileged user) gives one line on
#   stderr and status 2 at once, and the terminal is left alone;
# - killed with SIGKILL in item 5, the file holds the start line, the
#   countdown's and four whole item lines, and --report says the run did
#   not end;
# - ended by SIGTERM in item 5, the handler adds the prepared end line;
# - the quit path from the menu ends the record with its own end line;
# - the pause key, a suspension and the too-small notice each leave a pause
#   line of their cause, before the line of the item they fell in.
source "$(dirname "$0")/lib.sh"
e2e_need_tmux

w="$E2E_WORK"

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
for c in "${cases[@]}"; do
  IFS='#' read -r name file _ <<<"$c"
  e2e_add_run "$name" "TERM=xterm-256color $as_user $(e2e_quote "$DOZOVU_BIN" --record "$file" --candidate "Jiří Novák")"
done
e2e_start_runs
for c in "${cases[@]}"; do
  IFS='#' read -r name _ message <<<"$c"
  e2e_expect_run "$name" 2 "$message"
done
[ -s "$w/locked" ] && e2e_fail "the locked file was written"
e2e_expect_terminal_untouched
e2e_stop

# The program with a record into FILE.
start_recorded() { e2e_start xterm-256color C.UTF-8 --record "$1" --candidate "Jiří Novák"; }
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
  e2e_wait_for "four item lines" lines_are "$1" 6
}

# SIGKILL: no handler runs, every line written before stays.
start_recorded "$w/killed.jsonl"
to_item_5 "$w/killed.jsonl"
e2e_signal KILL
e2e_wait_exit
[ "$E2E_STATUS" = 137 ] || e2e_fail "exit status $E2E_STATUS after SIGKILL"
expect_lines "$w/killed.jsonl" start countdown item item item item
grep -q '"candidate":"Jiří Novák"' "$w/killed.jsonl" || e2e_fail "no candidate in the start line"
"$DOZOVU_BIN" --report "$w/killed.jsonl" >"$w/killed.report" 2>"$w/killed.report.err" ||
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
expect_lines "$w/term.jsonl" start countdown item item item item end
grep -q '"how":"signal"' "$w/term.jsonl" || e2e_fail "the end line does not name the signal"
"$DOZOVU_BIN" --report "$w/term.jsonl" | grep -q 'ukoncen signalem$' || e2e_fail "--report does not show the signal"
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
lines_of() { [ "$(grep -c "\"record\":\"$2\"" "$1")" = "$3" ]; }
e2e_start_shell
e2e_shell_start_program --record "$w/pauses.jsonl"
e2e_to_first_item
e2e_keys C-s x  # a pause, ended by a key that is swallowed
e2e_wait_for "the pause key's line" lines_of "$w/pauses.jsonl" pause 1
e2e_keys C-z
e2e_wait_screen 'Stopped'
e2e_shell_line fg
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
# The end shows as the program gone and its end line written.
program_gone() { ! e2e_alive "$E2E_PID"; }
e2e_wait_for "the program to end" program_gone
e2e_wait_for "the end line" lines_of "$w/pauses.jsonl" end 1
expect_lines "$w/pauses.jsonl" start countdown pause pause pause item end
n=0
for cause in pause-key suspend too-small; do
  n=$((n + 1))
  sed -n "$((n + 2))p" "$w/pauses.jsonl" | grep -Eq "\"cause\":\"$cause\",\"at\":[0-9.]+,\"seconds\":[0-9.]+\}" ||
    e2e_fail "pause line $n is not one of $cause: $(sed -n "$((n + 2))p" "$w/pauses.jsonl")"
done
grep -q '"how":"break"' "$w/pauses.jsonl" || e2e_fail "the end line is not the break's"
echo "record: bad files refused at once (${#cases[@]}), SIGKILL and SIGTERM in item 5, quit path, pauses of each cause"
