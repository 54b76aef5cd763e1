#!/usr/bin/env bash
# --proctored: Ctrl+Z and Ctrl+C typed at the keyboard do nothing, the pause
# key still pauses, and the signals sent from outside still act: SIGTSTP
# suspends to the shell (fg brings the test back), SIGINT breaks it off
# (status 130). Without the option the keys act as ever (suspend.sh,
# keys_pause_break.sh).
source "$(dirname "$0")/lib.sh"
e2e_need_tmux

w="$E2E_WORK"
rec="$w/run.jsonl"
count() { grep -c -- "$1" "$rec" || true; }
pauses_of_are() { [ "$(count "\"cause\":\"$1\"")" = "$2" ]; }
stopped() { [ "$(sed 's/.*) //' "/proc/$E2E_PID/stat" | cut -c1)" = T ]; }

e2e_start_shell
e2e_shell_modes before
e2e_shell_start_program --proctored --record "$rec"
e2e_to list

# Typed ahead of an Enter, which would go to the shell after a suspension
# and never come after a break.
e2e_keys C-z C-c Enter
e2e_wait_text 1 60 "Otazka cislo: 2"
stopped && e2e_fail "Ctrl+Z stopped the program"
e2e_alive "$E2E_PID" || e2e_fail "Ctrl+C ended the program"

# The pause key: the key after it ends the pause and is swallowed.
e2e_keys C-s x Enter
e2e_wait_text 1 60 "Otazka cislo: 3"
e2e_wait_for "the pause key's line" pauses_of_are pause-key 1

kill -TSTP "$E2E_PID"
e2e_wait_screen 'Stopped'
e2e_shell_line fg
e2e_wait_text 1 60 "Otazka cislo: 3"
e2e_wait_for "the suspension's line" pauses_of_are suspend 1

kill -INT "$E2E_PID"
e2e_wait_for "the shell's prompt" e2e_screen_matches '^\$ *$'
e2e_shell_status
[ "$E2E_STATUS" = 130 ] || e2e_fail "SIGINT: exit status $E2E_STATUS"
e2e_check_tty_restored
grep -q '"how":"break"' "$rec" || e2e_fail "the end line is not the break's"
[ "$(count '"record":"pause"')" = 2 ] || e2e_fail "pauses recorded: $(count '"record":"pause"'), expected 2"
echo "proctored: Ctrl+Z and Ctrl+C from the keyboard dropped, pause key, SIGTSTP and SIGINT act"
