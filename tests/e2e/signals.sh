#!/usr/bin/env bash
# SIGTERM, SIGHUP and SIGQUIT end the program at once wherever it stands:
# waiting in a list (item 1), in an answer field (item 11), or in the
# 2-second pause after item 10. The terminal comes back (tty modes, normal
# screen, cursor) and the shell sees death by that signal (128 + n).
source "$(dirname "$0")/lib.sh"
e2e_need_tmux

results=()
for sig in TERM HUP QUIT; do
  for place in list field pause; do
    e2e_start xterm-256color
    e2e_to "$place"
    sent=$(e2e_now_ms)
    e2e_signal "$sig"
    E2E_TIMEOUT_MS=1000 e2e_wait_for "the end by SIG$sig in the $place" e2e_ended
    took=$(($(e2e_now_ms) - sent))
    e2e_expect_killed_by "$sig" "$place"
    e2e_stop
    results+=("$sig/$place ${took}ms")
  done
done
echo "signals: ${results[*]}"
