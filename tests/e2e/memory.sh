#!/usr/bin/env bash
# Under a sweep of address-space limits (prlimit --as, as ulimit -v sets),
# rising in steps of 100 kB until the program has started four times in a
# row, every run that gets as far as the loader's own words either fails
# there (status 127, the loader's message: out of the program's reach),
# says in one line that memory is short (status 1), or starts. Never curses'
# message, an abort from an exception, or an unknown terminal; and the tty
# modes after it are those before. Lower still, the kernel cannot even set
# the process up (it dies of SIGSEGV with nothing said); those limits are
# left out.
source "$(dirname "$0")/lib.sh"
e2e_need_tmux
e2e_need prlimit ldd
e2e_need_no_sanitizer "a sanitizer's runtime reserves more address space than any limit here"

no_memory="dozovu: nedostatek pameti."
real_bin="$DOZOVU_BIN"
seen=()
spoke=""     # the loader or the program has said something at a lower limit
started=0    # starts in a row
for ((kb = 1000; started < 4; kb += 100)); do
  [ "$kb" -le 131072 ] || e2e_fail "still no start at $kb kB: ${seen[*]}"
  DOZOVU_BIN="$(command -v prlimit)" e2e_start xterm-256color C.UTF-8 --as=$((kb * 1024)) "$real_bin"
  e2e_wait_for "$kb kB: the title or the end" \
    eval 'e2e_ended || e2e_screen_matches "ＤＯ  －  ＺＯＶＵ"'
  if e2e_ended; then
    e2e_wait_exit
    started=0
    said="$(e2e_tmux capture-pane -p -J -t "$E2E_TARGET" | sed 's/ *$//' | sed '/^$/d')"
    case "$E2E_STATUS:$said" in
      1:"$no_memory") seen+=("$kb:1") ;;
      # The loader's words, whichever of them (the shared build's loader
      # may only say that it ran out of memory).
      127:*"error while loading shared libraries"* | 127:*"cannot allocate TLS"* | 127:*"out of memory"*)
        seen+=("$kb:127") ;;
      139:)
        [ -z "$spoke" ] || e2e_fail "$kb kB: SIGSEGV above a limit that got further"
        ;;
      *) e2e_fail "$kb kB: exit status $E2E_STATUS, '$said'" ;;
    esac
    [ "$E2E_STATUS" = 139 ] || spoke=yes
    e2e_check_tty_restored
  else
    e2e_keys C-c
    e2e_expect_end 130 "$kb kB: Ctrl+C at the title"
    seen+=("$kb:started")
    spoke=yes
    started=$((started + 1))
  fi
  e2e_stop
done
# The sweep crosses from the program's own line to a start.
[[ " ${seen[*]} " == *":1 "* ]] || e2e_fail "no limit gave the memory line: ${seen[*]}"
echo "address-space limits: ${seen[*]}"
