#!/usr/bin/env bash
# Another process holding a lock on the record (`flock FILE sleep 600 &`)
# never holds the test:
# - held before the start: the program waits 2 s at most, then refuses the
#   file with a clear line and status 2;
# - held during the test for a few seconds: the screen, the keys and the
#   countdown go on, the lines wait and follow in order once it is free;
# - held for more than 10 s: a record fault; the test goes on, and at its
#   end status 4 and a line saying another process had the file locked.
source "$(dirname "$0")/lib.sh"
e2e_need_tmux
e2e_need flock

w="$E2E_WORK"
rec="$w/run.jsonl"
holder=""
# Locks FILE from another process (flock(1) running a long sleep).
lock() {
  flock "$1" sleep 600 &
  holder=$!
  locked() { ! flock -n "$1" true; }
  e2e_wait_for "the lock on $1" locked "$1"
}
# Lets go of it: the sleep flock(1) started ends, and flock(1) with it.
unlock() {
  kill "$(cat "/proc/$holder/task/$holder/children")" 2>/dev/null
  wait "$holder" 2>/dev/null
  holder=""
}
trap '[ -n "$holder" ] && unlock; e2e_cleanup' EXIT
lines() { wc -l <"$rec"; }
lines_are() { [ "$(lines)" = "$1" ]; }

# Before the start: no terminal is needed to be refused.
: >"$w/held.jsonl"
lock "$w/held.jsonl"
start=$(e2e_now_ms)
status=0
"$DOZOVU_BIN" --record "$w/held.jsonl" </dev/null >"$w/held.out" 2>"$w/held.err" || status=$?
took=$(($(e2e_now_ms) - start))
unlock
[ "$status" = 2 ] || e2e_fail "a file locked before the start: status $status"
[ "$(cat "$w/held.err")" = "dozovu: zaznam '$w/held.jsonl' nelze otevrit: soubor ma zamceny jiny program." ] ||
  e2e_fail "a file locked before the start: $(cat "$w/held.err")"
[ "$took" -lt 10000 ] || e2e_fail "the program waited $took ms for the lock"
[ -s "$w/held.jsonl" ] && e2e_fail "the locked file was written"

# During the test, for a few seconds.
e2e_start xterm-256color C.UTF-8 --record "$rec" --candidate K-9
e2e_to_first_item
e2e_wait_for "the start and countdown lines" lines_are 2
lock "$rec"
e2e_keys Enter Enter Enter
e2e_wait_text 1 60 "Otazka cislo: 4"
e2e_next_step  # the countdown goes on
lines_are 2 || e2e_fail "lines were written past another process's lock"
unlock
e2e_wait_for "the lines held, once the lock is free" lines_are 5
for i in 1 2 3; do
  sed -n "$((i + 2))p" "$rec" | grep -q "\"item\":$i," || e2e_fail "line $((i + 2)) is not item $i's"
done

# Held for more than 10 seconds: the test goes on regardless.
lock "$rec"
e2e_keys Enter
e2e_wait_text 1 60 "Otazka cislo: 5"
past_ten() { [ $(($(e2e_now_ms) - since)) -gt 11000 ]; }
since=$(e2e_now_ms)
E2E_TIMEOUT=20 e2e_wait_for "ten seconds and more" past_ten
e2e_keys Enter
e2e_wait_text 1 60 "Otazka cislo: 6"
e2e_keys C-c
e2e_wait_exit
[ "$E2E_STATUS" = 4 ] || e2e_fail "a lock held over 10 s: exit status $E2E_STATUS, expected 4"
e2e_check_tty_restored
says_it() {
  e2e_screen | tr -d '\n' | grep -qF "dozovu: zaznam '$rec': soubor mel zamceny jiny program dele nez 10 s, radky behu od te doby se ztratily."
}
e2e_wait_for "the line that says another process had the file locked" says_it
unlock
lines_are 5 || e2e_fail "lines after the fault: $(cat "$rec")"
echo "record_lock: refused after a moment before the start; lines held and written in order; held over 10 s a fault with status 4"
