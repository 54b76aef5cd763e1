#!/usr/bin/env bash
# While the window is too small and only the notice shows, the test stands
# still: the countdown does not run and keys are thrown away, so nothing is
# answered unseen. At item 1: shrink to 79x25, Enter three times, 3 s, grow
# back: still item 1, the countdown moved by at most one step, and the next
# Enter answers item 1 alone. Ctrl+C still ends the program from the notice.
source "$(dirname "$0")/lib.sh"
e2e_need_tmux

still_item_1() { e2e_text_at 1 60 "Otazka cislo: 1═"; }
step_ms=98866  # hundredths of a millisecond

e2e_start xterm-256color
e2e_to_first_item
e2e_next_step
t0=$E2E_STEP_AT
v0="$(e2e_countdown)"
e2e_resize 79x25
e2e_wait_for "the notice alone" e2e_shows_notice_only
tn=$(e2e_now_ms)
e2e_keys Enter Enter Enter
# 3 s from the shrink, and on to the middle of a step, so that the step
# after the pause cannot fall due while the screen comes back.
hold=$((3000 + step_ms / 200 - ($(e2e_now_ms) - t0) % (step_ms / 100)))
e2e_hold "$hold" "the notice alone while keys are typed" e2e_shows_notice_only
# Taken before the regrowing: the program may go on before the command
# returns.
tg=$(e2e_now_ms)
e2e_resize 80x25
e2e_wait_for "item 1 back" still_item_1
e2e_wait_row 1 '^.{4}Zbyva casu: '
v1="$(e2e_countdown)"
tr=$(e2e_now_ms)
moved=$((v0 - v1))
# Besides the one step the pause may leave pending, only steps due before
# the notice was seen (a loaded machine may take a while to show it) and
# between the regrowing and the reading.
extra=$(( (tn - t0) * 100 / step_ms + (tr - t0) * 100 / step_ms - (tg - t0) * 100 / step_ms ))
[ "$moved" -le $((1 + extra)) ] ||
  e2e_fail "the countdown moved $moved steps over $((tg - t0)) ms of the notice (allowed $((1 + extra)))"
e2e_hold 300 "item 1, the Enters typed at the notice thrown away" still_item_1
e2e_keys Enter
e2e_wait_text 1 60 "Otazka cislo: 2═"
e2e_hold 300 "item 2 after one Enter" e2e_text_at 1 60 "Otazka cislo: 2═"

# Ctrl+C from the notice.
e2e_resize 70x20
e2e_wait_for "the notice alone at 70x20" e2e_shows_notice_only
e2e_keys C-c
e2e_wait_exit
[ "$E2E_STATUS" = 130 ] || e2e_fail "exit status $E2E_STATUS after Ctrl+C at the notice"
e2e_check_tty_restored
echo "notice: countdown moved $moved step(s) over $((tg - t0)) ms; typed keys thrown away; Ctrl+C ends"
