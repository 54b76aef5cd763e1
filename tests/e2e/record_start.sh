#!/usr/bin/env bash
# The order of start-up with a record: the terminal's checks, then the
# record's start line, then the terminal's modes. A terminal that fails its
# checks leaves the record without a start line; a record that takes
# nothing (a file-size limit of 0: SIGXFSZ is ignored, the write fails)
# ends the program with status 2 and one line before the terminal has
# changed.
source "$(dirname "$0")/lib.sh"
e2e_need_tmux
e2e_need prlimit

w="$E2E_WORK"
# said: the pane's lines, trailing blanks gone.
said() { e2e_screen | sed 's/ *$//' | sed '/^$/d'; }

e2e_start unknown-xyz C.UTF-8 --record "$w/unknown.jsonl"
e2e_wait_exit
[ "$E2E_STATUS" = 1 ] || e2e_fail "unknown terminal: exit status $E2E_STATUS"
[ "$(said)" = "dozovu: terminal TERM=unknown-xyz neznam." ] || e2e_fail "unknown terminal: '$(said)'"
[ -e "$w/unknown.jsonl" ] || e2e_fail "unknown terminal: the record was not opened"
[ ! -s "$w/unknown.jsonl" ] ||
  e2e_fail "unknown terminal: the record is not empty: $(cat "$w/unknown.jsonl")"
e2e_check_tty_restored
e2e_stop

real_bin="$DOZOVU_BIN"
DOZOVU_BIN="$(command -v prlimit)" e2e_start xterm-256color C.UTF-8 --fsize=0 \
  "$real_bin" --record "$w/full.jsonl"
e2e_wait_exit
[ "$E2E_STATUS" = 2 ] || e2e_fail "file-size limit: exit status $E2E_STATUS"
line="dozovu: zaznam '$w/full.jsonl': radek se nepodarilo zapsat: soubor by prekrocil povolenou velikost."
[ "$(e2e_tmux capture-pane -p -J -t "$E2E_TARGET" | sed 's/ *$//' | sed '/^$/d')" = "$line" ] ||
  e2e_fail "file-size limit: '$(said)'"
[ ! -s "$w/full.jsonl" ] || e2e_fail "file-size limit: something was written: $(cat "$w/full.jsonl")"
e2e_check_tty_restored
e2e_expect_normal_screen
echo "record start: no start line after a failed check, a record that takes nothing ends before the terminal changes"
