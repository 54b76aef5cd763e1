#!/usr/bin/env bash
# The quit path from the start menu, in a real terminal: title, menu, goodbye,
# end; then the same menu ended by SIGTERM. Both times the terminal must come
# back as it was (tty modes, normal screen, cursor shown).
source "$(dirname "$0")/lib.sh"
e2e_need_tmux

# Waits through the title (40 columns, fullwidth letters) into the menu.
reach_menu() {
  e2e_wait_row 4 '^ {12}ＤＯ  －  ＺＯＶＵ'
  e2e_wait_row 14 '^ {32}ＤＯ  －  ＺＯＶＵ'
  e2e_keys x
  e2e_wait_text 9 29 "╔════════════════════╗"
  e2e_wait_text 10 29 "║   Start programu   ║"
  e2e_wait_text 11 29 "║   Konec programu   ║"
  e2e_wait_text 12 29 "╚════════════════════╝"
}

# Quit from the menu.
e2e_start xterm-256color
reach_menu
e2e_keys Down
e2e_keys Enter
e2e_wait_text 10 10 "Dekuji a tesim se na dalsi spolupraci"
e2e_row_matches 9 '^ *$' || e2e_fail "the menu was not cleared"
e2e_keys y
e2e_expect_end 0 "the quit path"
e2e_stop

# SIGTERM while the menu waits.
e2e_start xterm-256color
reach_menu
e2e_signal TERM
e2e_expect_killed_by TERM "menu"
e2e_stop

echo "PASS"
