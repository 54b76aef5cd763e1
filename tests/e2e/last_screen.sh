#!/usr/bin/env bash
# The program never switches to the alternate screen, and its last screen
# stays on the terminal after it ends, with the shell's output on the line
# below the last row that shows something: after the quit path, after the
# farewell, after Ctrl+C, after SIGTERM; on a terminal of 80x24 the farewell's frame ends
# on the last row but one.
source "$(dirname "$0")/lib.sh"
e2e_need_tmux

# The pane's shell runs the program, then prints one line of its own.
start_in_shell() {
  # shellcheck disable=SC2016  # the pane's shell expands $status
  E2E_AFTER='printf "shell: status %s" "$status"' e2e_start xterm-256color
}
no_alternate() { [ "$(e2e_pane '#{alternate_on}')" = 0 ]; }
# expect_shell_line_at ROW: the shell's line on ROW, everything above as the
# program left it (`last`), the cursor shown.
expect_shell_line_at() {
  e2e_wait_exit
  e2e_wait_text "$1" 1 "shell: status $E2E_STATUS"
  [ "$(e2e_screen | head -n $(($1 - 1)))" = "$last" ] || e2e_fail "the last screen did not stay"
  [ "$(e2e_pane '#{cursor_flag}')" = 1 ] || e2e_fail "the cursor is hidden after the end"
  no_alternate || e2e_fail "the alternate screen is on after the end"
  e2e_check_tty_restored
}

# The quit path: the goodbye on row 10, the shell's line on row 11.
start_in_shell
e2e_wait_screen 'ＤＯ  －  ＺＯＶＵ'
no_alternate || e2e_fail "the title is on the alternate screen"
e2e_keys x
e2e_wait_text 11 29 "║   Konec programu   ║"
e2e_keys Down Enter
e2e_wait_text 10 10 "Dekuji a tesim se na dalsi spolupraci"
last="$(e2e_screen | head -n 10)"
e2e_keys q
expect_shell_line_at 11
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS after the quit path"
e2e_stop

# Ctrl+C at the start menu: the menu stays, its frame ending on row 12.
start_in_shell
e2e_wait_screen 'ＤＯ  －  ＺＯＶＵ'
e2e_keys x
e2e_wait_text 12 29 "╚════════════════════╝"
last="$(e2e_screen | head -n 12)"
e2e_keys C-c
expect_shell_line_at 13
[ "$E2E_STATUS" = 130 ] || e2e_fail "exit status $E2E_STATUS after Ctrl+C"
e2e_stop

# SIGTERM at the start menu: the same, by the restore the signal does.
start_in_shell
e2e_wait_screen 'ＤＯ  －  ＺＯＶＵ'
e2e_keys x
e2e_wait_text 12 29 "╚════════════════════╝"
last="$(e2e_screen | head -n 12)"
e2e_signal TERM
expect_shell_line_at 13
[ "$E2E_STATUS" = 143 ] || e2e_fail "exit status $E2E_STATUS after SIGTERM"
e2e_stop

# The farewell, at 80x24: its frame ends on row 23, the shell's line on 24.
E2E_SIZE=80x24 start_in_shell
e2e_wait_screen 'Start programu|ＤＯ  －  ＺＯＶＵ'
e2e_to_first_item
no_alternate || e2e_fail "the test runs on the alternate screen"
e2e_answer_all_right
E2E_TIMEOUT=60 e2e_wait_text 15 5 "Inteligencni kvocient mas pres 135.Toto je extremne vysoka"
e2e_keys Space
e2e_wait_text 10 10 "Mnoho uspechu pri dalsi spolupraci preje"
last="$(e2e_screen | head -n 23)"
e2e_keys x
E2E_TIMEOUT=15 expect_shell_line_at 24
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS after the farewell"
echo "PASS"
