#!/usr/bin/env bash
# A window smaller than 80x24 shows a notice instead of the screen; once it
# fits again the whole screen comes back, at the top left of a larger one.
source "$(dirname "$0")/lib.sh"
e2e_need_tmux

e2e_start xterm-256color
e2e_wait_screen 'ＤＯ  －  ＺＯＶＵ'
e2e_keys x
e2e_wait_text 10 29 "║   Start programu   ║"

e2e_tmux resize-window -t e2e -x 70 -y 25
e2e_wait_row 1 '^Okno je prilis male\. Zvetsete ho prosim alespon na 80 x 24'
e2e_screen_matches 'Start programu' && e2e_fail "the menu shows in a window too small"

e2e_tmux resize-window -t e2e -x 80 -y 20
e2e_wait_row 1 '^Okno je prilis male'

e2e_tmux resize-window -t e2e -x 100 -y 30
e2e_wait_text 9 29 "╔════════════════════╗"
e2e_wait_text 10 29 "║   Start programu   ║"
e2e_wait_text 11 29 "║   Konec programu   ║"
e2e_wait_text 12 29 "╚════════════════════╝"
e2e_screen_matches 'Okno je' && e2e_fail "the notice stayed"

# The program went on meanwhile: the menu still answers.
e2e_keys Down Enter
e2e_wait_text 10 10 "Dekuji a tesim se na dalsi spolupraci"
e2e_keys q
e2e_wait_exit
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"
e2e_check_tty_restored
echo "PASS"
