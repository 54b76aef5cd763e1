#!/usr/bin/env bash
# --merge beside a test that is running: a record the test has open is
# refused (status 1, nothing written), also as the merge's own output, and
# the test goes on; once it has ended, the merge writes the record whole,
# the same lines, and a result sheet comes from it.
source "$(dirname "$0")/lib.sh"
e2e_need_tmux
e2e_need python3

w="$E2E_WORK"
rec="$w/run.jsonl"
out="$w/archive.jsonl"
merge() { "$DOZOVU_BIN" --report "$@" >"$w/merge.out" 2>"$w/merge.err"; }

e2e_start xterm-256color C.UTF-8 --record "$rec" --candidate K-7
e2e_to_first_item
e2e_wait_for "the start and countdown lines" grep -q '"record":"countdown"' "$rec"

# Whether the kernel tells here that a file is open for writing (a lease).
: >"$w/merge.out"
if python3 -c 'import fcntl, os, sys; fd = os.open(sys.argv[1], os.O_RDONLY); fcntl.fcntl(fd, 1024, fcntl.F_RDLCK)' "$w/merge.out" 2>/dev/null; then
  status=0
  merge "$rec" --merge "$out" || status=$?
  [ "$status" = 1 ] || e2e_fail "a record being written merged: status $status"
  grep -q "prave zapisuje jiny program" "$w/merge.err" || e2e_fail "said: $(cat "$w/merge.err")"
  [ -e "$out" ] && e2e_fail "a merge of a record being written wrote $out"
  cp "$rec" "$w/before.jsonl"
  status=0
  merge "$rec" --merge "$rec" --force || status=$?
  [ "$status" = 1 ] || e2e_fail "a record being written merged into itself: status $status"
  cmp -s "$rec" "$w/before.jsonl" || e2e_fail "the record being written was replaced"
  refused="refused while the test wrote it, "
else
  refused=""
  echo "merge_live: no leases in $w: the refusal not tried"
fi

# The test went on: an answer, then Ctrl+C.
e2e_keys Enter
e2e_wait_text 1 60 "Otazka cislo: 2"
e2e_wait_for "item 1's line" grep -q '"item":1,' "$rec"
e2e_keys C-c
e2e_expect_end 130 "a break after the merges"

merge "$rec" --merge "$out" || e2e_fail "the merge after the test: $(cat "$w/merge.err")"
cmp -s "$rec" "$out" || e2e_fail "the merged record is not the run's lines"
grep -q "slouceny zaznam '$out' zapsan: behu 1, radku 4." "$w/merge.err" ||
  e2e_fail "the merge said: $(cat "$w/merge.err")"
"$DOZOVU_BIN" --report "$out" --run K-7 --sheet "$w/k7.html" 2>"$w/sheet.err" ||
  e2e_fail "the sheet: $(cat "$w/sheet.err")"
grep -q '<td>K-7</td>' "$w/k7.html" || e2e_fail "the sheet does not name K-7"
echo "merge_live: ${refused}merged whole once it ended, its sheet written"
