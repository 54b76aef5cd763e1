#!/usr/bin/env bash
# SIGTERM, SIGHUP and SIGQUIT end the program at once wherever it stands:
# waiting in a list (item 1), in an answer field (item 11), or in the
# 2-second pause after item 10. The terminal comes back (tty modes, normal
# screen, cursor) and the shell sees death by that signal (128 + n).
source "$(dirname "$0")/lib.sh"
e2e_need_tmux

# Brings a fresh program to the place named.
reach() {
  e2e_start xterm-256color
  e2e_to_first_item
  case "$1" in
    list) ;;
    field)
      e2e_to_item_11
      ;;
    pause)
      e2e_to_pause_after_item_10
      ;;
  esac
}

results=()
for sig in TERM HUP QUIT; do
  n=$(kill -l "$sig")
  for place in list field pause; do
    reach "$place"
    sent=$(e2e_now_ms)
    e2e_signal "$sig"
    E2E_TIMEOUT_MS=1000 e2e_wait_for "the end by SIG$sig in the $place" e2e_ended
    took=$(($(e2e_now_ms) - sent))
    e2e_wait_exit
    [ "$E2E_STATUS" = $((128 + n)) ] || e2e_fail "SIG$sig in the $place: exit status $E2E_STATUS, expected $((128 + n))"
    e2e_check_tty_restored
    e2e_expect_normal_screen
    e2e_stop
    results+=("$sig/$place ${took}ms")
  done
done
echo "signals: ${results[*]}"
