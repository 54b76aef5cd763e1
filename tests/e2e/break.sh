#!/usr/bin/env bash
# The break key (Ctrl+C) alone, with no key after it, ends the program
# within a moment wherever it stands: at the start menu (nothing runs there),
# in item 1's list and in item 11's answer field while the countdown runs,
# and in the 5-second wait after the farewell. Each time with exit status 130
# and the tty modes as they were.
source "$(dirname "$0")/lib.sh"
e2e_need_tmux

# Ctrl+C, then the program must be gone well before anything else in it
# could make it write (the next countdown step is up to 0.99 s away, the
# farewell wait 5 s).
break_now() {
  local sent
  sent=$(e2e_now_ms)
  e2e_keys C-c
  E2E_TIMEOUT_MS=${2:-900} e2e_wait_for "the end after Ctrl+C ($1)" e2e_ended
  times+=("$1 $(($(e2e_now_ms) - sent)) ms")
  e2e_expect_end 130 "the break ($1)"
  e2e_stop
}
times=()

e2e_start xterm-256color
e2e_to menu
break_now "start menu"

e2e_start xterm-256color
e2e_to_first_item
e2e_next_step
break_now "item 1's list"

e2e_start xterm-256color
e2e_to field
e2e_next_step
break_now "item 11's answer field"

e2e_start xterm-256color
e2e_to_first_item
e2e_answer_all_right
E2E_TIMEOUT=60 e2e_wait_text 15 5 "Inteligencni kvocient mas pres 135.Toto je extremne vysoka"
e2e_keys Space
e2e_wait_text 10 10 "Mnoho uspechu pri dalsi spolupraci preje"
e2e_keys x
# The farewell's key is taken; the 5-second wait has begun.
running() { e2e_alive "$E2E_PID" && ! e2e_ended; }
e2e_hold 300 "the farewell wait" running
break_now "farewell wait" 2000

printf 'break: %s\n' "${times[@]}"
