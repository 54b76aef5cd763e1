#!/usr/bin/env bash
# A terminal whose file description an earlier program left non-blocking:
# the program makes it blocking at start, again before it draws when another
# program on the same terminal set the flag meanwhile, and leaves it as it
# found it at the end.
source "$(dirname "$0")/lib.sh"
e2e_need_tmux

w="$E2E_WORK"
# set_nb acts on its stdout, show_nb looks at its stdin: both the terminal.
set_nb="perl -e 'use Fcntl; my \$f = fcntl(STDOUT, F_GETFL, 0); fcntl(STDOUT, F_SETFL, \$f | O_NONBLOCK) or die'"
show_nb="perl -e 'use Fcntl; print((fcntl(STDIN, F_GETFL, 0) & O_NONBLOCK) ? \"nonblocking\" : \"blocking\")'"
# The flag set before the program starts, and another program on the
# terminal that sets it again once it is told to.
E2E_SETUP="$set_nb
( while [ ! -e '$w/go' ]; do sleep 0.01; done; $set_nb; touch '$w/set' ) &"
E2E_AFTER="$show_nb >'$w/flag-after'"
e2e_start xterm-256color

# The flags of the description, from the program's own fd 1.
blocking() {
  local flags
  flags="$(awk '/^flags:/ {print $2}' "/proc/$E2E_PID/fdinfo/1")"
  (((8#$flags & 8#4000) == 0))
}
nonblocking() { ! blocking; }

e2e_wait_row 4 '^ {12}ＤＯ  －  ＺＯＶＵ'
blocking || e2e_fail "the terminal was left non-blocking at start"
e2e_keys Space
e2e_wait_text 10 29 "║   Start programu   ║"
touch "$w/go"
e2e_wait_for "the other program to set the flag" test -e "$w/set"
e2e_keys Down # the menu redraws
e2e_wait_text 11 29 "║   Konec programu   ║"
e2e_wait_for "the flag to be cleared before drawing" blocking
e2e_keys Enter
e2e_wait_text 10 10 "Dekuji a tesim se na dalsi spolupraci"
e2e_keys y
e2e_wait_exit
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"
[ "$(cat "$w/flag-after")" = nonblocking ] || e2e_fail "the flag was not given back: $(cat "$w/flag-after")"
echo "non-blocking descriptions: cleared at start and before drawing, given back at the end"
