#!/usr/bin/env bash
# dozovu --rehearsal: the whole test with the clock sixty times as fast
# reaches the time-out screen within 45 s of the instructions and records
# "time-out", on a start line that says it is a rehearsal; the screens are
# the test's, with the one mark at the right end of row 24. It does not go
# with --proctored (status 2).
source "$(dirname "$0")/lib.sh"
e2e_need_tmux

w="$E2E_WORK"
rec="$w/run.jsonl"
mark=" NACVIK: cas bezi 60x rychleji "

status=0
"$DOZOVU_BIN" --rehearsal --proctored </dev/null 2>"$w/both.err" || status=$?
[ "$status" = 2 ] || e2e_fail "--rehearsal --proctored: status $status"
grep -q -- "--proctored a --rehearsal nelze spojit" "$w/both.err" ||
  e2e_fail "--rehearsal --proctored: $(cat "$w/both.err")"

e2e_start xterm-256color C.UTF-8 --rehearsal --record "$rec" --candidate K-0
e2e_to instructions
e2e_text_at 24 50 "$mark" || e2e_fail "no rehearsal mark on the instructions"
e2e_keys Enter
started=$(e2e_now_ms)
e2e_wait_text 1 60 "Otazka cislo: 1"
e2e_text_at 24 50 "$mark" || e2e_fail "no rehearsal mark in item 1"
# The countdown's first row of text and its last: the words of the test.
e2e_wait_row 1 '^.{4}Zbyva casu:  3[0-8]  :'
E2E_TIMEOUT=45 e2e_wait_text 10 30 "Nestihl jsi to."
took=$(($(e2e_now_ms) - started))
[ "$took" -lt 45000 ] || e2e_fail "the time-out came after $took ms"
e2e_wait_for "the end line" grep -q '"record":"end"' "$rec"
E2E_TIMEOUT=10 e2e_wait_text 23 10 " Po precteni stlacte mezeru "
e2e_keys Space
e2e_wait_text 10 10 "Mnoho uspechu pri dalsi spolupraci preje"
e2e_keys x
e2e_expect_end 0 "a rehearsal's end"

head -n 1 "$rec" | grep -q '"rehearsal":true' || e2e_fail "the start line: $(head -n 1 "$rec")"
tail -n 1 "$rec" | grep -q '"how":"time-out","score":0,' || e2e_fail "the end line: $(tail -n 1 "$rec")"
seconds="$(tail -n 1 "$rec" | sed -E 's/.*"testSeconds":([0-9.]+).*/\1/')"
awk -v s="$seconds" 'BEGIN { exit !(s > 38 && s < 45) }' || e2e_fail "test seconds $seconds, not real ones"
echo "rehearsal: the time-out after ${took} ms, recorded as time-out on a rehearsal's start line"
