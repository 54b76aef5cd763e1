#!/usr/bin/env bash
# On the Linux console (TERM=linux and its variants), whose fonts have no
# fullwidth forms, the 40-column title shows each character followed by a
# blank, as in a locale without UTF-8; elsewhere in UTF-8 it stays fullwidth.
source "$(dirname "$0")/lib.sh"
e2e_need_tmux

spaced='D O   -   Z O V U $'
fullwidth='ＤＯ  －  ＺＯＶＵ'
for case in "linux spaced" "linux-16color spaced" "linux-m1 spaced" "xterm-256color fullwidth"; do
  read -r -a fields <<<"$case"
  set -- "${fields[@]}"
  if ! infocmp "$1" >/dev/null 2>&1; then
    [ "$1" = linux ] && { echo "SKIP: no terminfo entry for linux"; exit 77; }
    echo "no terminfo entry for $1: left out"
    continue
  fi
  e2e_start "$1" C.UTF-8
  if [ "$2" = spaced ]; then want="$spaced"; else want="$fullwidth"; fi
  # The first line from terminal column 13, the last from column 33.
  e2e_wait_row 4 "^ {12}$want"
  e2e_wait_row 14 "^ {32}$want"
  if [ "$2" = spaced ] && e2e_screen_matches 'Ｄ|Ｚ'; then e2e_fail "fullwidth letters with TERM=$1"; fi
  e2e_keys x
  e2e_wait_text 10 30 "   Start programu   "
  e2e_keys C-c
  e2e_wait_exit
  e2e_check_tty_restored
  e2e_stop
done
echo "PASS"
