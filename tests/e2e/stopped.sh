#!/usr/bin/env bash
# A process stopped from outside (kill -STOP, a few seconds, kill -CONT) in
# item 1: the countdown does not count the stop, and the record holds it as
# a pause of cause "stopped", so that the item's seconds, the test's seconds
# and the pauses agree with the screen, and --report reads the run with its
# score.
source "$(dirname "$0")/lib.sh"
e2e_need_tmux

w="$E2E_WORK"
rec="$w/run.jsonl"
state() { sed 's/.*) //' "/proc/$E2E_PID/stat" | cut -c1; }
is_stopped() { [ "$(state)" = T ]; }

e2e_start xterm-256color C.UTF-8 --record "$rec" --candidate K-7
e2e_to_first_item
e2e_next_step
kill -STOP "$E2E_PID"
e2e_wait_for "the program to stop" is_stopped
e2e_hold 4000 "the stop" is_stopped
kill -CONT "$E2E_PID"
e2e_next_step  # running again
e2e_keys Enter
e2e_wait_text 1 60 "Otazka cislo: 2"
e2e_keys C-c
e2e_wait_exit
[ "$E2E_STATUS" = 130 ] || e2e_fail "exit status $E2E_STATUS after Ctrl+C"

pause="$(grep '"record":"pause"' "$rec")" || e2e_fail "no pause line: $(cat "$rec")"
[[ "$pause" == *'"cause":"stopped"'* ]] || e2e_fail "the pause's cause: $pause"
seconds="$(sed -E 's/.*"seconds":([0-9.]+).*/\1/' <<<"$pause")"
awk -v s="$seconds" 'BEGIN { exit !(s >= 3 && s <= 6) }' || e2e_fail "a stop of 4 s recorded as $seconds s"
grep -q '"how":"break".*"pauses":1,' "$rec" || e2e_fail "the end line: $(tail -n 1 "$rec")"
# The test's seconds: the countdown's, with the stop left out.
test_seconds="$(tail -n 1 "$rec" | sed -E 's/.*"testSeconds":([0-9.]+).*/\1/')"
awk -v s="$test_seconds" 'BEGIN { exit !(s < 8) }' || e2e_fail "test seconds $test_seconds include the stop"
"$DOZOVU_BIN" --report "$rec" >"$w/report" 2>"$w/report.err" || e2e_fail "--report failed: $(cat "$w/report.err")"
[ ! -s "$w/report.err" ] || e2e_fail "--report complained: $(cat "$w/report.err")"
grep -Eq 'K-7 +0 +0' "$w/report" || e2e_fail "--report did not read the run with its score: $(cat "$w/report")"
grep -q 'neuplny' "$w/report" && e2e_fail "--report calls the run incomplete: $(cat "$w/report")"
echo "stopped: a stop of the process is a pause of cause stopped; --report reads the run"
