#!/usr/bin/env bash
# The pause key (Ctrl+S) while the test runs: nothing of the program moves,
# the countdown least of all, until the next key, which is swallowed; then
# one step for the whole pause and the clock runs on. In a list the key that
# ends the pause does not move the highlight; in an answer field it is not
# typed.
source "$(dirname "$0")/lib.sh"
e2e_need_tmux

screen_is() { [ "$(e2e_screen)" = "$1" ]; }
highlight_is() { [ "$(e2e_highlight 15 5 30 12)" = "$1" ]; }

# Pauses right after a countdown step for `ms`, ends the pause with `keys`
# and checks the steps that follow; sets `v0`.
pause_and_end() {
  local ms="$1" screen v1 v2
  shift
  e2e_next_step
  v0="$(e2e_countdown)"
  e2e_keys C-s
  screen="$(e2e_screen)"
  e2e_hold "$ms" "the paused screen (countdown at $v0)" screen_is "$screen"
  e2e_keys "$@"
  E2E_TIMEOUT=2 e2e_wait_for "the countdown to move after the pause" e2e_countdown_moved "$v0"
  v1="$(e2e_countdown)"
  [ "$v1" = $((v0 - 1)) ] || e2e_fail "after a pause of $ms ms the countdown moved $((v0 - v1)) steps, expected 1"
  e2e_next_step
  v2="$(e2e_countdown)"
  [ "$v2" = $((v1 - 1)) ] || e2e_fail "the countdown went from $v1 to $v2"
}

e2e_start xterm-256color
e2e_to_first_item
highlight_is 1 || e2e_fail "item 1 does not open on entry 1"
pause_and_end 5000 Down
highlight_is 1 || e2e_fail "the key that ended the pause moved the highlight"
e2e_keys Down
e2e_wait_for "Down to move the highlight after the pause" highlight_is 2
paused_at=$v0

# Item 11's answer field: the 5 ends the pause, the 7 is typed.
e2e_to_item_11
pause_and_end 1500 -l 5
e2e_text_at 15 40 "  " || e2e_fail "the key that ended the pause was typed"
e2e_keys -l 7
e2e_wait_text 15 40 "7 "

e2e_signal TERM
e2e_expect_killed_by TERM
echo "pause in the test phase: countdown held at $paused_at for 5 s, one step after, then on; ending key swallowed in a list and in an answer field"
