#!/usr/bin/env bash
# The window made too small while the program is suspended (its SIGWINCH
# goes to the shell, which has the terminal): after fg the notice stands in
# for the screen and the test is held, as for a window made small while it
# runs; the record has the suspension and the too-small pause, and the
# test goes on where it was once the window fits again.
source "$(dirname "$0")/lib.sh"
e2e_need_tmux

w="$E2E_WORK"
rec="$w/run.jsonl"
pauses_of_are() { [ "$(grep -c -- "\"cause\":\"$1\"" "$rec" || true)" = "$2" ]; }

e2e_start_shell
e2e_shell_modes before
e2e_shell_start_program --record "$rec"
e2e_to list

e2e_keys C-z
e2e_wait_screen 'Stopped'
e2e_resize 70x20
e2e_shell_line fg
e2e_wait_for "the notice alone" e2e_shows_notice_only
e2e_resize 80x25
e2e_wait_text 1 60 "Otazka cislo: 1"
e2e_wait_for "the suspension's line" pauses_of_are suspend 1
e2e_wait_for "the too-small pause's line" pauses_of_are too-small 1
e2e_keys Enter
e2e_wait_text 1 60 "Otazka cislo: 2"
e2e_keys C-c
e2e_wait_for "the shell's prompt" e2e_screen_matches '^\$ *$'
e2e_shell_status
[ "$E2E_STATUS" = 130 ] || e2e_fail "exit status $E2E_STATUS"
e2e_check_tty_restored
echo "too small after fg: the notice, the test held, one too-small pause"
