#!/usr/bin/env bash
# Resizing while the test runs: a window smaller than 80x24 (by one column,
# by one row, by both) shows only the notice; back at 80x25 every cell of
# the screen is as before, text and colours, but for the countdown, which
# stood still behind the notice (one step at most for each); a larger window shows the same
# screen at its top left and nothing else. In an answer field the cursor and
# the typing come back too.
source "$(dirname "$0")/lib.sh"
e2e_need_tmux

same_as_before() { [ "$(e2e_masked_screen)" = "$before" ]; }
# The first 80 columns of the first 25 rows, and whether anything stands
# outside them (bash counts characters where cut counts bytes).
top_left() {
  local line
  e2e_masked_screen | head -25 | while IFS= read -r line; do printf '%s\n' "${line:0:80}"; done
}
outside_blank() {
  local line n=0
  while IFS= read -r line; do
    n=$((n + 1))
    if [ "$n" -le 25 ]; then line="${line:80}"; fi
    [[ "$line" =~ ^\ *$ ]] || return 1
  done < <(e2e_screen)
}

e2e_start xterm-256color
e2e_to_first_item
e2e_snapshot

# Each shrink from the whole screen, so that the notice is drawn afresh for
# each size (tmux keeps what the pane showed until the program redraws).
holds=(2500 300 300)
i=0
notice_ms=0
for size in 79x25 80x23 70x20; do
  shrunk_at=$(e2e_now_ms)
  e2e_resize "$size"
  e2e_wait_for "the notice alone at $size" e2e_shows_notice_only
  [ "$(e2e_pane '#{cursor_flag}')" = 0 ] || e2e_fail "the cursor shows beside the notice at $size"
  # The clock goes on underneath, and nothing of the screen comes through.
  e2e_hold "${holds[$i]}" "the notice alone at $size" e2e_shows_notice_only
  e2e_resize 80x25
  notice_ms=$((notice_ms + $(e2e_now_ms) - shrunk_at))
  e2e_wait_for "the screen as before the shrink to $size" same_as_before
  e2e_expect_looks "$before_looks" "after the shrink to $size"
  i=$((i + 1))
done
t1=$(e2e_now_ms)
v1="$(e2e_countdown)"
moved=$((v0 - v1))
# Steps of 0.98866 s while the screen showed, and one for each notice.
expected=$(((t1 - t0 - notice_ms) * 100 / 98866 + 1 + ${#holds[@]}))
[ "$moved" -le "$expected" ] ||
  e2e_fail "over $((t1 - t0)) ms of resizing ($notice_ms ms of them behind the notice) the countdown moved $moved steps, at most $expected allowed"
e2e_next_step

# From the notice straight to a larger window.
e2e_resize 70x25
e2e_wait_for "the notice alone at 70x25" e2e_shows_notice_only
e2e_resize 100x30
same_top_left() { [ "$(top_left)" = "$before" ]; }
e2e_wait_for "the screen at the top left of 100x30" same_top_left
outside_blank || e2e_fail "something outside the 80x25 screen"
e2e_expect_looks "$before_looks" "in the larger window"
e2e_next_step
same_top_left || e2e_fail "the screen changed in the larger window"
outside_blank || e2e_fail "the countdown drew outside the 80x25 screen"

# Item 11's answer field.
e2e_resize 80x25
e2e_to_item_11
e2e_keys -l 12
e2e_wait_text 15 40 "12 "
e2e_wait_for "the cursor after the typed answer" e2e_cursor_at 15 42
before="$(e2e_masked_screen)"
e2e_resize 75x22
e2e_wait_for "the notice alone" e2e_shows_notice_only
e2e_resize 80x25
e2e_wait_for "the answer field as before the shrink" same_as_before
e2e_wait_for "the cursor back after the typed answer" e2e_cursor_at 15 42
e2e_keys -l 3
e2e_wait_text 15 40 "123 "
e2e_wait_for "the cursor after the third character" e2e_cursor_at 15 43

e2e_signal TERM
e2e_expect_killed_by TERM
echo "resize in the test phase: notice at 79x25, 80x23, 70x20, screen and colours back after each; countdown moved $moved steps in $((t1 - t0)) ms (at most $expected); top left of 100x30; answer field and cursor back"
