#!/usr/bin/env bash
# A storm of harmless signals (window changes, continues, SIGURG, SIGCHLD)
# while item 11's answer field waits: the program keeps running, its screen
# is as before, and the next keys are taken as usual.
source "$(dirname "$0")/lib.sh"
e2e_need_tmux

e2e_start xterm-256color
e2e_to_first_item
e2e_to_item_11
e2e_snapshot
for _ in $(seq 300); do
  if ! { kill -s WINCH "$E2E_PID" && kill -s CONT "$E2E_PID" && kill -s URG "$E2E_PID" && kill -s CHLD "$E2E_PID"; }; then
    e2e_fail "the program is gone during the storm"
  fi
done
e2e_alive "$E2E_PID" || e2e_fail "the program ended in the storm"
same_screen() { [ "$(e2e_masked_screen)" = "$before" ]; }
e2e_wait_for "the screen to be as before the storm" same_screen
e2e_cursor_at 15 40 || e2e_fail "the answer field's cursor moved"
e2e_keys 5 Enter
e2e_wait_text 1 60 "Otazka cislo: 12"
e2e_signal TERM
e2e_wait_exit
e2e_check_tty_restored
echo "signal storm: 1200 signals, screen and keys as before"
