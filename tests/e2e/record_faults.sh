#!/usr/bin/env bash
# The record when things go wrong around it, in a real terminal:
# - the window closed on the rating screen: the record ends "finished",
#   with one end line; closed half a second after the score appears, before
#   the rating is drawn, the same, band and rating included;
# - the disk fills up during the test (a small tmpfs, which needs root: the
#   case is skipped with a message elsewhere): the test goes on, the run
#   writes no more lines, and once the terminal is given back a line on
#   stderr says so and the exit status is 4;
# - a file-size limit (ulimit -f) reached during the test: the same.
source "$(dirname "$0")/lib.sh"
e2e_need_tmux

w="$E2E_WORK"
end_lines() { grep -c '"record":"end"' "$1"; }
program_gone() { ! e2e_alive "$E2E_PID"; }

# lost_from_here WHEN FILE REASON: with the record failing from here on,
# Enter through items 1 to 30 (21 to 30 take two) and break off; the exit
# status is 4, the terminal's modes are back, and a line on stderr (wrapped
# at the pane's edge) names the file and the reason.
lost_from_here() {
  local when="$1" file="$2" reason="$3"
  for _ in $(seq 40); do e2e_keys Enter; done
  E2E_TIMEOUT=30 e2e_wait_text 1 60 "Otazka cislo: 31"
  e2e_keys C-c
  e2e_wait_for "the program to end" e2e_has_status
  E2E_STATUS="$(cat "$w/status")"
  [ "$E2E_STATUS" = 4 ] || e2e_fail "exit status $E2E_STATUS $when, expected 4"
  e2e_check_tty_restored
  says_it() {
    e2e_screen | tr -d '\n' | grep -qF "dozovu: zaznam '$file': radek se nepodarilo zapsat: $reason."
  }
  e2e_wait_for "the line that says the record is lost $when" says_it
}

# The window closed on the rating screen (the pane's program gets SIGHUP).
e2e_start xterm-256color C.UTF-8 --record "$w/closed.jsonl" --candidate K-1
e2e_to_first_item
e2e_answer_all_right
E2E_TIMEOUT=60 e2e_wait_text 17 5 "ma necele 1 %  populace."
e2e_wait_for "the end line" test "$(end_lines "$w/closed.jsonl")" = 1
e2e_kill_server
e2e_wait_for "the program to end" program_gone
[ "$(end_lines "$w/closed.jsonl")" = 1 ] || e2e_fail "not one end line: $(cat "$w/closed.jsonl")"
tail -n 1 "$w/closed.jsonl" | grep -q '"how":"finished","score":80,' ||
  e2e_fail "the window closed on the rating screen: $(tail -n 1 "$w/closed.jsonl")"

# The window closed half a second after the score appears, while the beeps
# sound and before the rating is drawn: the test was over when its score
# was shown, and the record says so, band and rating included.
e2e_start xterm-256color C.UTF-8 --record "$w/score.jsonl" --candidate K-2
e2e_to_first_item
e2e_answer_all_right
E2E_TIMEOUT=60 e2e_wait_row 10 '^.{4}Na odpovedi jste spravne odpovedel\(a\) : 80 '
no_rating() { ! e2e_row_matches 15 "[a-z]"; }
e2e_hold 500 "the score without its rating" no_rating
e2e_kill_server
e2e_wait_for "the program to end" program_gone
[ "$(end_lines "$w/score.jsonl")" = 1 ] || e2e_fail "not one end line: $(cat "$w/score.jsonl")"
tail -n 1 "$w/score.jsonl" | grep -Eq '"how":"finished","score":80,"percentage":100(\.0)?,"band":8,"rating":"Inteligencni kvocient mas pres 135' ||
  e2e_fail "the window closed half a second after the score: $(tail -n 1 "$w/score.jsonl")"

# A file-size limit reached during the test: the same, and the test is not
# killed by SIGXFSZ.
E2E_SETUP="ulimit -f 4" e2e_start xterm-256color C.UTF-8 --record "$w/limited.jsonl"
e2e_to_first_item
lost_from_here "at the file-size limit" "$w/limited.jsonl" "soubor by prekrocil povolenou velikost"
grep -q '"record":"end"' "$w/limited.jsonl" && e2e_fail "an end line past the limit"
e2e_stop

# A disk that fills up during the test.
disk="$w/disk"
mkdir "$disk"
if [ "$(id -u)" != 0 ] || ! mount -t tmpfs -o size=64k tmpfs "$disk" 2>/dev/null; then
  echo "record_faults: a small tmpfs cannot be mounted here (root only): the full disk is not tried"
  echo "record_faults: the window closed on the rating screen keeps the run finished"
  exit 0
fi
trap 'umount "$disk" 2>/dev/null; e2e_cleanup' EXIT
e2e_start xterm-256color C.UTF-8 --record "$disk/run.jsonl"
e2e_to_first_item
e2e_wait_for "the start line" test -s "$disk/run.jsonl"
# Every byte taken: the record's lines from here on cannot be written.
dd if=/dev/zero of="$disk/fill" bs=1k >/dev/null 2>&1 || true
before="$(wc -l <"$disk/run.jsonl")"
# The file's last page still has room for a few lines, far fewer than
# these.
lost_from_here "with the disk full" "$disk/run.jsonl" "na disku neni misto"
[ "$(end_lines "$disk/run.jsonl")" = 0 ] || e2e_fail "an end line after the fault: $(cat "$disk/run.jsonl")"
# Whole lines up to the fault, then at most one cut short, and nothing more.
lines="$(wc -l <"$disk/run.jsonl")"
if [ "$lines" -le "$before" ] || [ "$lines" -ge 35 ]; then
  e2e_fail "lines: $lines, $before before the disk filled"
fi
[ -z "$(tail -c 1 "$disk/run.jsonl")" ] && e2e_fail "no line was cut short: $(tail -n 2 "$disk/run.jsonl")"
umount "$disk"
echo "record_faults: the window closed on the rating screen, or half a second after the score, keeps the run finished; a full disk gives status 4 and says so"
