#!/usr/bin/env bash
# Every signal whose default action ends the process, sent while item 1's
# list waits: the terminal comes back (tty modes, normal screen, cursor) and
# the shell sees death by that signal (128 + n). SIGXFSZ aside: a file-size
# limit fails the record's writes instead, and the test goes on.
source "$(dirname "$0")/lib.sh"
e2e_need_tmux

signals=(USR1 USR2 ALRM VTALRM PROF IO PWR STKFLT XCPU RTMIN RTMIN+5 RTMAX
         TERM HUP QUIT ILL TRAP ABRT BUS FPE SEGV SYS)
for sig in "${signals[@]}"; do
  e2e_start xterm-256color
  e2e_to list
  e2e_signal "$sig"
  e2e_expect_killed_by "$sig"
  e2e_stop
done
echo "signals restored: ${signals[*]}"

e2e_start xterm-256color
e2e_to list
e2e_signal XFSZ
# Still there, and still taking keys: Enter answers item 1.
e2e_keys Enter
e2e_wait_text 1 60 "Otazka cislo: 2"
e2e_keys C-c
e2e_expect_end 130 "Ctrl+C after SIGXFSZ"
echo "SIGXFSZ ignored"
