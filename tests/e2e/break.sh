#!/usr/bin/env bash
# The break key (Ctrl+C) ends the program at its next written text, not
# before: in the start menu (no countdown) at the next key, which redraws the
# entries; in an answer field at the next key, whose echo writes it; in a
# list while the countdown runs at the countdown's next redraw. Each time
# with status 0 and the terminal given back.
source "$(dirname "$0")/lib.sh"
e2e_need_tmux

running() { e2e_alive "$E2E_PID" && ! e2e_ended; }
screen_is() { [ "$(e2e_screen)" = "$1" ]; }
expect_orderly_end() {
  e2e_wait_exit
  [ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS after the break ($1)"
  e2e_check_tty_restored
  e2e_expect_normal_screen
  e2e_stop
}

# The start menu: nothing is written until a key comes.
e2e_start xterm-256color
e2e_wait_screen 'ＤＯ  －  ＺＯＶＵ'
e2e_keys x
e2e_wait_text 10 29 "║   Start programu   ║"
e2e_keys C-c
screen="$(e2e_screen)"
running_same() { running && screen_is "$screen"; }
e2e_hold 2000 "the menu after Ctrl+C" running_same
sent=$(e2e_now_ms)
e2e_keys Down
E2E_TIMEOUT_MS=1000 e2e_wait_for "the end at the key after Ctrl+C" e2e_ended
menu_ms=$(($(e2e_now_ms) - sent))
expect_orderly_end "start menu"

# Item 11's answer field, right after a countdown step: Ctrl+C and a digit
# end it long before the next step (0.99 s later) could.
e2e_start xterm-256color
e2e_to_first_item
e2e_to_item_11
e2e_next_step
e2e_keys C-c 5
E2E_TIMEOUT_MS=2000 e2e_wait_for "the end after Ctrl+C in the answer field" e2e_ended
field_ms=$(($(e2e_now_ms) - E2E_STEP_AT))
[ "$field_ms" -lt 800 ] || e2e_fail "the answer field ended $field_ms ms after the step, not at the echo of the key"
expect_orderly_end "answer field"

# Item 1's list while the countdown runs, no further key: the next step's
# redraw ends it.
e2e_start xterm-256color
e2e_to_first_item
e2e_next_step
e2e_keys C-c
# Alive until the step is due (looks later than 900 ms prove nothing).
alive_before_step() { running || [ $(($(e2e_now_ms) - E2E_STEP_AT)) -ge 900 ]; }
e2e_hold 600 "the list after Ctrl+C, before the next step" alive_before_step
E2E_TIMEOUT_MS=2500 e2e_wait_for "the end at the countdown's redraw" e2e_ended
list_ms=$(($(e2e_now_ms) - E2E_STEP_AT))
expect_orderly_end "list in the test phase"

echo "break: menu ended ${menu_ms} ms after the key, answer field ${field_ms} ms after the step, list ${list_ms} ms after the step"
