#!/usr/bin/env bash
# Every signal whose default action ends the process, sent while item 1's
# list waits: the terminal comes back (tty modes, normal screen, cursor) and
# the shell sees death by that signal (128 + n).
source "$(dirname "$0")/lib.sh"
e2e_need_tmux

signals=(USR1 USR2 ALRM VTALRM PROF IO PWR STKFLT XCPU XFSZ RTMIN RTMIN+5 RTMAX
         TERM HUP QUIT ILL TRAP ABRT BUS FPE SEGV SYS)
for sig in "${signals[@]}"; do
  e2e_start xterm-256color
  e2e_to list
  e2e_signal "$sig"
  e2e_expect_killed_by "$sig"
  e2e_stop
done
echo "signals restored: ${signals[*]}"
