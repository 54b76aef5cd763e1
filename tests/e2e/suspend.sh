#!/usr/bin/env bash
# Ctrl+Z suspends the program to a job-control shell with the terminal given
# back; fg takes it again and redraws the whole screen. At the end the last
# screen stays, the shell's prompt below it.
source "$(dirname "$0")/lib.sh"
e2e_need_tmux

w="$E2E_WORK"
e2e_start_shell
e2e_shell_modes before
e2e_shell_start_program
e2e_to menu

e2e_keys C-z
e2e_wait_screen 'Stopped'
[ "$(e2e_pane '#{alternate_on}')" = 0 ] || e2e_fail "the alternate screen is on while suspended"
e2e_shell_modes suspended "while suspended"
[ "$(cat "$w/before")" = "$(cat "$w/suspended")" ] || e2e_fail "tty modes differ while suspended"

e2e_shell_line fg
e2e_wait_text 9 29 "╔════════════════════╗"
e2e_wait_text 10 29 "║   Start programu   ║"
e2e_wait_text 12 29 "╚════════════════════╝"
e2e_keys Down Enter
e2e_wait_text 10 10 "Dekuji a tesim se na dalsi spolupraci"
e2e_keys q
# The goodbye stays; the shell goes on below it.
e2e_wait_for "the shell prompt below the goodbye" e2e_row_matches 11 '^\$'
e2e_text_at 10 10 "Dekuji a tesim se na dalsi spolupraci" || e2e_fail "the goodbye did not stay"
e2e_shell_status
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"
e2e_check_tty_restored
echo "PASS"
