#!/usr/bin/env bash
# A terminal of exactly 80x24 runs the test: screen rows 1 to 23 on the
# terminal's rows 1 to 23 and row 25 (the title's credit) on row 24. Below
# 80 columns or 24 rows the notice asks for at least 80 x 24.
source "$(dirname "$0")/lib.sh"
e2e_need_tmux

blank_row() { e2e_row_matches "$1" '^ *$'; }

E2E_SIZE=80x24 e2e_start xterm-256color
# The title: eleven lines on rows 4 to 14, the credit on the last row.
e2e_wait_row 4 '^ {12}ＤＯ  －  ＺＯＶＵ'
e2e_wait_row 14 '^ {32}ＤＯ  －  ＺＯＶＵ'
e2e_wait_row 24 '[^ ]'
blank_row 23 || e2e_fail "row 23 of the title is not blank"
e2e_keys x
e2e_wait_text 9 29 "╔════════════════════╗"
e2e_wait_text 12 29 "╚════════════════════╝"
e2e_keys Enter
# The instructions' frame ends on row 23, with its line in it.
e2e_wait_text 23 1 "╚════════ Po precteni stlacte ENTER ═"
e2e_wait_text 1 1 "╔"
blank_row 24 || e2e_fail "row 24 of the instructions is not blank"
e2e_keys Enter
e2e_wait_text 1 60 "Otazka cislo: 1"
e2e_wait_row 1 '^.{4}Zbyva casu:  39  :  [0-9]+ '


# One column or one row less: the notice, with the size it needs.
for size in 79x24 80x23; do
  e2e_resize "$size"
  e2e_wait_row 1 "^${E2E_NOTICE//./\\.} *\$"
  e2e_screen_matches 'Otazka cislo' && e2e_fail "item 1 shows at $size"
  e2e_resize 80x24
  e2e_wait_text 1 60 "Otazka cislo: 1"
done
e2e_keys C-c
e2e_wait_exit
[ "$E2E_STATUS" = 130 ] || e2e_fail "exit status $E2E_STATUS after Ctrl+C"
e2e_check_tty_restored
e2e_stop

# The quit path ends at 80x24 as at 80x25.
E2E_SIZE=80x24 e2e_start xterm-256color
e2e_wait_screen 'ＤＯ  －  ＺＯＶＵ'
e2e_keys x
e2e_wait_text 11 29 "║   Konec programu   ║"
e2e_keys Down Enter
e2e_wait_text 10 10 "Dekuji a tesim se na dalsi spolupraci"
e2e_keys q
e2e_wait_exit
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS after the quit path"
e2e_check_tty_restored
echo "PASS"
