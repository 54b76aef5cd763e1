#!/usr/bin/env bash
# TERM, HUP, USR1 and SEGV at every kind of place the program waits: the
# colour title, the start menu, the instructions, a list (item 1), an answer
# field (item 11) and the 2-second pause after item 10. The terminal comes
# back each time and the shell sees death by that signal.
source "$(dirname "$0")/lib.sh"
e2e_need_tmux

for sig in TERM HUP USR1 SEGV; do
  for place in title menu instructions list field pause; do
    e2e_start xterm-256color
    e2e_to "$place"
    e2e_signal "$sig"
    e2e_expect_killed_by "$sig" "$place"
    e2e_stop
  done
done
echo "signals at every screen: restored"
