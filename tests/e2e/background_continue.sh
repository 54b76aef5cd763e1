#!/usr/bin/env bash
# A stopped program continued without fg (kill -CONT from the shell's
# prompt) is in the background: it writes nothing to the shell's terminal
# and stops again, as the kernel and bash's list of jobs show; fg brings it
# back with the whole screen. Whether it was stopped by Ctrl+Z or by SIGSTOP from outside, each
# stop is one pause (cause suspend) until fg, however often it is continued
# in between.
source "$(dirname "$0")/lib.sh"
e2e_need_tmux

w="$E2E_WORK"
rec="$w/run.jsonl"
count() { grep -c -- "$1" "$2" || true; }
suspensions_are() { [ "$(count '"cause":"suspend"' "$rec")" = "$1" ]; }
# Stopped as a job is (state T), not merely not running.
stopped() {
  local state
  state="$(sed 's/.*) //' "/proc/$E2E_PID/stat" 2>/dev/null)" && [ "${state%% *}" = T ]
}
# Nothing of the program on the shell's screen: no frame, no item.
nothing_painted() { ! e2e_screen_matches '[║╔╗╚╝═]|Otazka cislo'; }

# continued_in_background WHAT: with the program stopped and the shell at its
# prompt, the screen cleared, two continues without fg; after each the
# program is stopped again and nothing was painted, and bash then lists the
# job as stopped. (Not bash's set -b, whose notice is printed from a signal
# handler and can leave the shell hanging.)
continued_in_background() {
  e2e_shell_line clear
  e2e_wait_for "the cleared screen" e2e_row_matches 1 '^\$ *$'
  local n
  for n in 1 2; do
    # The echo comes once kill has returned: the program was running again.
    e2e_shell_line "kill -CONT $E2E_PID; echo continued $n"
    e2e_wait_screen "^continued $n"
    e2e_wait_for "the stop after continue $n ($1)" stopped
    nothing_painted || e2e_fail "$1: the program painted over the shell after continue $n"
  done
  e2e_shell_line "jobs -sp; echo listed"
  e2e_wait_screen "^listed"
  e2e_screen_matches "^$E2E_PID *\$" || e2e_fail "$1: bash does not list the job as stopped"
}

back_in_the_list() {
  e2e_shell_line fg
  e2e_wait_text 1 60 "Otazka cislo: 1"
  e2e_wait_text 23 1 "╚════════ Vyberte sipkami a stlacte ENTER ═"
}

e2e_start_shell
e2e_shell_modes before
e2e_shell_start_program --record "$rec"
e2e_to list

e2e_keys C-z
e2e_wait_screen 'Stopped'
continued_in_background "after Ctrl+Z"
back_in_the_list
e2e_wait_for "the pause line of the Ctrl+Z" suspensions_are 1

kill -STOP "$E2E_PID"
e2e_wait_screen 'Stopped'
continued_in_background "after SIGSTOP"
back_in_the_list
e2e_wait_for "the pause line of the SIGSTOP" suspensions_are 2

e2e_keys C-c
e2e_wait_for "the shell's prompt" e2e_screen_matches '^\$ *$'
e2e_shell_status
[ "$E2E_STATUS" = 130 ] || e2e_fail "exit status $E2E_STATUS"
e2e_check_tty_restored
suspensions_are 2 || e2e_fail "$(count '"cause":"suspend"' "$rec") suspensions recorded, expected 2"
echo "continued in the background: nothing painted, stopped again, one pause per stop"
