#!/usr/bin/env bash
# TERM, HUP, USR1 and SEGV at every kind of place the program waits: the
# colour title, the start menu, the instructions, a list (item 1), an answer
# field (item 11) and the 2-second pause after item 10. The terminal comes
# back each time and the shell sees death by that signal.
source "$(dirname "$0")/lib.sh"
e2e_need_tmux

reach() {
  e2e_start xterm-256color
  case "$1" in
    title) e2e_wait_row 4 '^ {12}ＤＯ  －  ＺＯＶＵ' ;;
    menu)
      e2e_wait_row 4 '^ {12}ＤＯ  －  ＺＯＶＵ'
      e2e_keys Space
      e2e_wait_text 10 29 "║   Start programu   ║"
      ;;
    instructions)
      e2e_wait_row 4 '^ {12}ＤＯ  －  ＺＯＶＵ'
      e2e_keys Space
      e2e_wait_text 10 29 "║   Start programu   ║"
      e2e_keys Enter
      e2e_wait_text 23 10 " Po precteni stlacte ENTER "
      ;;
    list) e2e_to_first_item ;;
    field) e2e_to_first_item; e2e_to_item_11 ;;
    pause) e2e_to_first_item; e2e_to_pause_after_item_10 ;;
  esac
}

for sig in TERM HUP USR1 SEGV; do
  n=$(kill -l "$sig")
  for place in title menu instructions list field pause; do
    reach "$place"
    e2e_signal "$sig"
    e2e_wait_exit
    [ "$E2E_STATUS" = $((128 + n)) ] || e2e_fail "SIG$sig in the $place: exit status $E2E_STATUS, expected $((128 + n))"
    e2e_check_tty_restored
    e2e_expect_normal_screen
    e2e_stop
  done
done
echo "signals at every screen: restored"
