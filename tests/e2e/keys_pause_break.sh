#!/usr/bin/env bash
# Keys as terminals send them, the pause key and the break key, at the start
# menu of the real program (a two-entry list: Down moves, Enter chooses).
source "$(dirname "$0")/lib.sh"
e2e_need_tmux

reach_menu() {
  e2e_start xterm-256color
  e2e_to menu
}

expect_goodbye_and_end() {
  e2e_wait_text 10 10 "Dekuji a tesim se na dalsi spolupraci"
  e2e_keys q
  e2e_wait_exit
  [ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"
  e2e_check_tty_restored
  e2e_stop
}

# Down in three spellings (application cursor keys, xterm with Ctrl, rxvt
# with Shift) with unknown sequences, PgDn and F1 between them: three Downs
# reach the quit entry; nothing else moves or leaks.
reach_menu
e2e_keys -H 1b 4f 42                    # ESC O B
e2e_keys -H 1b 5b 39 39 7e              # ESC [ 9 9 ~ (unknown)
e2e_keys -H 1b 5b 31 3b 35 42           # ESC [ 1 ; 5 B
e2e_keys -H 1b 5b 36 7e 1b 5b 5b 41     # PgDn, Linux console F1
e2e_keys -H 1b 5b 62                    # ESC [ b
e2e_keys Enter
expect_goodbye_and_end

# Esc right before a sequence: a lone Esc (ignored by the menu), then Down.
reach_menu
e2e_keys -H 1b 1b 5b 42 0d              # ESC ESC [ B CR
expect_goodbye_and_end

# Ctrl+S pauses until the next key, which is swallowed: the Down after it
# is lost, so Enter chooses the start entry and the instructions follow.
reach_menu
e2e_keys C-s Down Enter
e2e_wait_text 23 10 " Po precteni stlacte ENTER "
e2e_signal TERM
e2e_wait_exit
e2e_check_tty_restored
e2e_stop

# Ctrl+C (and SIGINT) alone ends the program at once, without a word, with
# the status of an interrupted program.
for how in key signal; do
  reach_menu
  if [ "$how" = key ]; then e2e_keys C-c; else e2e_signal INT; fi
  e2e_expect_end 130 "the break ($how)"
  e2e_stop
done

echo "PASS"
