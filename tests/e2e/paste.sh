#!/usr/bin/env bash
# A paste of 4 MB into item 11's answer field: the program reads it all
# without taking memory for it (peak RSS grows by less than 10 MB), and an
# Enter typed after it is taken (item 12 comes) with the deadline of any
# other wait.
source "$(dirname "$0")/lib.sh"
e2e_need_tmux

e2e_start xterm-256color
e2e_to_first_item
e2e_to_item_11

kb() { awk -v f="$1:" '$1 == f {print $2}' "/proc/$E2E_PID/status"; }
read_bytes() { awk '$1 == "rchar:" {print $2}' "/proc/$E2E_PID/io"; }

size=$((4 * 1024 * 1024))
head -c "$size" /dev/zero | tr '\0' 7 >"$E2E_WORK/paste"
hwm_before="$(kb VmHWM)"
read_before="$(read_bytes)"
e2e_tmux load-buffer -b big "$E2E_WORK/paste"
e2e_tmux paste-buffer -b big -t "$E2E_TARGET"
read_all() { [ "$(read_bytes)" -ge $((read_before + size)) ]; }
E2E_TIMEOUT=60 e2e_wait_for "the program to read the paste" read_all
e2e_keys Enter
e2e_wait_text 1 60 "Otazka cislo: 12"
grown=$(($(kb VmHWM) - hwm_before))
[ "$grown" -lt 10240 ] || e2e_fail "peak RSS grew by $grown kB for the paste"
e2e_signal TERM
e2e_wait_exit
e2e_check_tty_restored
echo "paste of $size bytes: peak RSS grew by $grown kB"
