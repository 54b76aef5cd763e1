#!/usr/bin/env bash
# LINES and COLUMNS left in the environment, smaller or larger than the
# 80x25 terminal, change nothing: the size comes from the terminal, so the
# screens are drawn whole (the instructions' last row, the header at column
# 60 of item 1) and no notice asks for a larger window.
source "$(dirname "$0")/lib.sh"
e2e_need_tmux

for env in "LINES=12 COLUMNS=40" "LINES=60 COLUMNS=200" "LINES=24 COLUMNS=80"; do
  E2E_SETUP="export $env"
  e2e_start xterm-256color
  e2e_to_first_item
  e2e_screen_matches 'Okno je prilis male' && e2e_fail "$env: the too-small notice shows"
  e2e_wait_screen 'Vyberte sipkami a stlacte ENTER' # the frame's bottom row
  e2e_signal TERM
  e2e_wait_exit
  e2e_check_tty_restored
  e2e_stop
done
echo "LINES/COLUMNS ignored"
