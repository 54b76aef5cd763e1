#!/usr/bin/env bash
# A terminal that goes away (the pane killed, the whole tmux server killed)
# takes the program with it within a second or two: by the hangup signal,
# or, where the hangup is ignored (as under nohup), by the read error that
# follows, in a key wait and in a timed wait alike. Never a process left
# behind, never one spinning.
source "$(dirname "$0")/lib.sh"
e2e_need_tmux

gone() { ! e2e_alive "$pid"; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo "?"; }

results=()
# how: kill-pane or kill-server; place: list, field or pause; hup: kept or ignored
for run in "kill-pane list kept" "kill-server field kept" "kill-pane list ignored" "kill-pane pause ignored"; do
  read -r how place hup <<<"$run"
  if [ "$hup" = ignored ]; then E2E_SETUP="trap '' HUP"; else E2E_SETUP=""; fi
  e2e_start xterm-256color
  pid="$E2E_PID"
  e2e_to "$place"
  sent=$(e2e_now_ms)
  if [ "$how" = kill-pane ]; then e2e_tmux kill-pane -t "$E2E_TARGET"; else e2e_tmux kill-server; fi
  deadline=$((sent + 2000))
  until gone; do
    if [ "$(e2e_now_ms)" -ge "$deadline" ]; then
      t1=$(cpu_ticks "$pid")
      e2e_hold 500 "watching the survivor" true
      t2=$(cpu_ticks "$pid")
      kill -KILL "$pid" 2>/dev/null
      echo "FAIL: $how in the $place (hangup $hup): pid $pid still there after 2 s, CPU ticks $t1 then $t2 half a second later" >&2
      exit 1
    fi
    sleep 0.01  # the interval between two looks
  done
  took=$(($(e2e_now_ms) - sent))
  if [ "$hup" = ignored ]; then
    # The pane's shell ignores the hangup too and records the status.
    e2e_wait_for "the status after the lost terminal" e2e_has_status
    status="$(cat "$E2E_WORK/status")"
    [ "$status" = 1 ] || e2e_fail "$how in the $place with the hangup ignored: exit status $status, expected 1"
  fi
  e2e_stop
  results+=("$how/$place/hup-$hup ${took}ms")
done
echo "lost terminal: ${results[*]}"
