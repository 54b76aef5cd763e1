#!/usr/bin/env bash
# Suspending while the test runs, from a job-control shell: Ctrl+Z gives the
# terminal back as it was (modes, normal screen, cursor); five seconds
# stopped cost the countdown at most the one step a pause may cost; fg
# paints the whole screen again, colours included, and the clock runs on.
# Then SIGTSTP from outside, in an answer field: the cursor comes back too.
source "$(dirname "$0")/lib.sh"
e2e_need_tmux

w="$E2E_WORK"
state_is() { [ "$(sed 's/.*) //; s/ .*//' "/proc/$E2E_PID/stat" 2>/dev/null)" = "$1" ]; }
same_as_before() { [ "$(e2e_masked_screen)" = "$before" ]; }
# Suspends with `how` (a key or a command), checks the shell's terminal,
# stays stopped for `ms` and comes back with fg; sets `stopped_at`, `fg_at`.
suspend_and_resume() {
  local how="$1" ms="$2" name="$3"
  eval "$how"
  e2e_wait_screen 'Stopped'
  stopped_at=$(e2e_now_ms)
  e2e_wait_screen '^\$ *$'
  [ "$(e2e_pane '#{alternate_on}')" = 0 ] || e2e_fail "the alternate screen is on while suspended"
  [ "$(e2e_pane '#{cursor_flag}')" = 1 ] || e2e_fail "the cursor is hidden while suspended"
  e2e_shell_modes "$name" "while suspended"
  [ "$(cat "$w/before")" = "$(cat "$w/$name")" ] || e2e_fail "tty modes differ while suspended ($name)"
  e2e_hold "$ms" "the stop" state_is T
  e2e_shell_line "clear; fg"
  fg_at=$(e2e_now_ms)
}

e2e_start_shell
e2e_shell_modes before
e2e_shell_start_program
e2e_to_first_item

e2e_snapshot
suspend_and_resume "e2e_keys C-z" 5000 suspended
e2e_wait_for "the whole screen back after fg" same_as_before
t1=$(e2e_now_ms)
v1="$(e2e_countdown)"
e2e_expect_looks "$before_looks" "after fg"
state_is S || state_is R || e2e_fail "the program does not run after fg"
# Time it ran: up to the stop (seen late, so counted long) and from fg on.
ran=$(((stopped_at - t0) + (t1 - fg_at)))
moved=$((v0 - v1))
allowed=$((1 + ran * 100 / 98866 + 1))
{ [ "$moved" -ge 0 ] && [ "$moved" -le "$allowed" ]; } ||
  e2e_fail "stopped for $((fg_at - stopped_at)) ms, running $ran ms, the countdown moved $moved steps (at most $allowed)"
stopped_for=$((fg_at - stopped_at))
e2e_next_step
e2e_keys Down
e2e_wait_for "the highlight on entry 2" test "$(e2e_highlight 15 5 30 12)" = 2

# SIGTSTP from outside, in item 11's answer field with an answer begun.
e2e_to_item_11
e2e_keys -l 4
e2e_wait_text 15 40 "4 "
e2e_wait_for "the cursor after the answer" e2e_cursor_at 15 41
before="$(e2e_masked_screen)"
suspend_and_resume "e2e_signal TSTP" 1000 suspended2
e2e_wait_for "the answer field back after fg" same_as_before
e2e_wait_for "the cursor back after the answer" e2e_cursor_at 15 41
e2e_keys -l 2
e2e_wait_text 15 40 "42 "

e2e_signal TERM
e2e_wait_screen '^\$ *$'
e2e_shell_status
[ "$E2E_STATUS" = 143 ] || e2e_fail "exit status $E2E_STATUS after SIGTERM"
e2e_check_tty_restored
e2e_expect_normal_screen
echo "suspend in the test phase: stopped $stopped_for ms, countdown moved $moved step(s) (at most $allowed); screen, colours, cursor back; SIGTSTP in an answer field"
