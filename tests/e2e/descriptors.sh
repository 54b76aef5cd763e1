#!/usr/bin/env bash
# Under each limit on open files from 3 to 12 (prlimit --nofile), the
# program either starts, or says in one line that no file can be opened
# (status 1, the terminal as it was); below some limit the loader itself
# fails before the program runs, and says so in its own words (status 127).
# Never "terminal unknown": curses reports a descriptor it cannot have as
# that.
source "$(dirname "$0")/lib.sh"
e2e_need_tmux
e2e_need prlimit ldd
# Its checks open descriptors of their own (a pipe to probe memory).
e2e_need_no_sanitizer "a sanitizer's runtime needs descriptors of its own"

no_fds="dozovu: nelze otevrit dalsi soubor, otevrenych souboru je prilis mnoho."
real_bin="$DOZOVU_BIN"
seen=()
for limit in 3 4 5 6 7 8 9 10 11 12; do
  # prlimit sets the limit and execs the program in its place (same pid).
  DOZOVU_BIN="$(command -v prlimit)" e2e_start xterm-256color C.UTF-8 --nofile="$limit" "$real_bin"
  e2e_wait_for "limit $limit: the title or the end" \
    eval 'e2e_ended || e2e_screen_matches "ＤＯ  －  ＺＯＶＵ"'
  if e2e_ended; then
    e2e_wait_exit
    # The pane's lines, a wrapped one joined again, trailing blanks gone.
    said="$(e2e_tmux capture-pane -p -J -t "$E2E_TARGET" | sed 's/ *$//' | sed '/^$/d')"
    case "$E2E_STATUS" in
      1) [ "$said" = "$no_fds" ] || e2e_fail "limit $limit: '$said'" ;;
      127) [[ "$said" == *"error while loading shared libraries"* ]] ||
        e2e_fail "limit $limit: status 127 with '$said'" ;;
      *) e2e_fail "limit $limit: exit status $E2E_STATUS, '$said'" ;;
    esac
    e2e_check_tty_restored
    seen+=("$limit:$E2E_STATUS")
  else
    e2e_keys C-c
    e2e_expect_end 130 "limit $limit: Ctrl+C at the title"
    seen+=("$limit:started")
  fi
  e2e_stop
done
# The sweep means something only if it crosses from failing to starting.
[[ " ${seen[*]} " == *":1 "* ]] || e2e_fail "no limit gave the descriptor line: ${seen[*]}"
[[ " ${seen[*]} " == *":started "* ]] || e2e_fail "no limit let the program start: ${seen[*]}"
echo "descriptor limits: ${seen[*]}"
