#!/usr/bin/env bash
# The countdown in a real terminal: it appears about a second after the
# instructions are dismissed, and over 20 s of wall time the seconds shown
# follow the clock, one step per 0.98866 s.
source "$(dirname "$0")/lib.sh"
e2e_need_tmux

e2e_start xterm-256color
e2e_wait_screen 'ＺＯＶＵ'   # the title, in fullwidth letters
e2e_keys Space
e2e_wait_text 10 30 "   Start programu   "
e2e_keys Enter
e2e_wait_text 23 10 " Po precteni stlacte ENTER "
e2e_keys Enter
start=$(e2e_now_ms)
E2E_TIMEOUT=3 e2e_wait_text 1 5 "Zbyva casu:  39  :  59 "
first=$(( $(e2e_now_ms) - start ))
[ "$first" -le 1600 ] || e2e_fail "the first countdown line came after $first ms"

# Shown value (in steps: 59 per minute) against wall time.
steps() {
  local row m s
  row="$(e2e_row 1)"
  [[ "$row" =~ Zbyva\ casu:\ +([0-9]+)\ +:\ +([0-9]+) ]] || return 1
  m=${BASH_REMATCH[1]}
  s=${BASH_REMATCH[2]}
  echo $(( m * 59 + s ))
}
changed() { [ "$(e2e_row 1)" != "$last" ]; }
origin=$(steps) || e2e_fail "no countdown on row 1"
t0=$(e2e_now_ms)
worst=0
checks=0
last="$(e2e_row 1)"
while [ $(( $(e2e_now_ms) - t0 )) -lt 20000 ]; do
  E2E_TIMEOUT=3 e2e_wait_for "the countdown to move on" changed
  now=$(e2e_now_ms)
  last="$(e2e_row 1)"
  shown=$(steps) || e2e_fail "the countdown line went away"
  # Steps that should have passed since the first reading (0.98866 s each).
  expected=$(( (now - t0) * 100000 / 98866 / 1000 ))
  off=$(( origin - shown - expected ))
  off=${off#-}
  [ "$off" -le 1 ] || e2e_fail "after $(( now - t0 )) ms the countdown moved $(( origin - shown )) steps, expected about $expected"
  [ "$off" -gt "$worst" ] && worst=$off
  checks=$((checks + 1))
done
total=$(( origin - $(steps) ))
{ [ "$total" -ge 19 ] && [ "$total" -le 21 ]; } || e2e_fail "20 s moved the countdown $total steps"
echo "countdown: first line after $first ms, $checks changes over 20 s, worst offset $worst step(s), $total steps"
