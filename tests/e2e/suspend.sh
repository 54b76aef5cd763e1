#!/usr/bin/env bash
# Ctrl+Z suspends the program to a job-control shell with the terminal given
# back; fg takes it again and redraws the whole screen. At the end the last
# screen stays, the shell's prompt below it.
source "$(dirname "$0")/lib.sh"
e2e_need_tmux

w="$E2E_WORK"
e2e_start_command "env -u NO_COLOR PS1='$ ' TERM=xterm-256color bash --norc --noprofile -i"
e2e_wait_row 1 '^\$'
e2e_keys -l "stty -g >$w/before"
e2e_keys Enter
e2e_wait_for "the modes before" test -s "$w/before"
e2e_keys -l "$DOZOVU_BIN"
e2e_keys Enter
e2e_wait_screen 'ＤＯ  －  ＺＯＶＵ'
e2e_keys x
e2e_wait_text 10 29 "║   Start programu   ║"

e2e_keys C-z
e2e_wait_screen 'Stopped'
[ "$(e2e_pane '#{alternate_on}')" = 0 ] || e2e_fail "the alternate screen is on while suspended"
e2e_keys -l "stty -g >$w/suspended"
e2e_keys Enter
e2e_wait_for "the modes while suspended" test -s "$w/suspended"
[ "$(cat "$w/before")" = "$(cat "$w/suspended")" ] || e2e_fail "tty modes differ while suspended"

e2e_keys -l "fg"
e2e_keys Enter
e2e_wait_text 9 29 "╔════════════════════╗"
e2e_wait_text 10 29 "║   Start programu   ║"
e2e_wait_text 12 29 "╚════════════════════╝"
e2e_keys Down Enter
e2e_wait_text 10 10 "Dekuji a tesim se na dalsi spolupraci"
e2e_keys q
# The goodbye stays; the shell goes on below it.
e2e_wait_for "the shell prompt below the goodbye" e2e_row_matches 11 '^\$'
e2e_text_at 10 10 "Dekuji a tesim se na dalsi spolupraci" || e2e_fail "the goodbye did not stay"
e2e_keys -l "echo \$? >$w/status; stty -g >$w/after"
e2e_keys Enter
e2e_wait_for "the status" test -s "$w/status"
[ "$(cat "$w/status")" = 0 ] || e2e_fail "exit status $(cat "$w/status")"
e2e_wait_for "the modes after" test -s "$w/after"
[ "$(cat "$w/before")" = "$(cat "$w/after")" ] || e2e_fail "tty modes differ after the run"
echo "PASS"
