#!/usr/bin/env bash
# A storm of 20,000 bytes into the running program: every byte value,
# fragments and runs of escape sequences, long pastes. The program must keep
# running, never let a typed byte reach the terminal as a control sequence,
# never draw outside its 80x25 screen, and give the terminal back afterwards.
# Ctrl+C and Ctrl+Z are left out (they end or stop the program by design),
# and Enter is kept rare so that the storm cannot answer all 80 items.
source "$(dirname "$0")/lib.sh"
e2e_need_tmux

e2e_start xterm-256color
e2e_tmux resize-window -t e2e -x 100 -y 30 >/dev/null 2>&1 || true
e2e_to_first_item

# Terminal modes a stray control sequence would change.
flags='#{alternate_on} #{insert_flag} #{keypad_cursor_flag} #{keypad_flag} #{mouse_any_flag} #{origin_flag} #{wrap_flag} #{scroll_region_upper} #{scroll_region_lower} #{pane_width}x#{pane_height}'
before_flags="$(e2e_pane "$flags")"
[ "$(e2e_pane '#{pane_width}x#{pane_height}')" = 100x30 ] || e2e_fail "the pane is not 100x30"

RANDOM=20261222
fragments=(1b 1b5b 1b4f 1b5b31 1b5b313b 1b5b313b35 1b5b5b 1b5b3f 1b5b3f3130 1b5d 1b50
  1b5b41 1b5b42 1b4f41 1b4f42 1b5b48 1b5b46 1b5b357e 1b5b367e 1b5b327e 1b5b337e
  1b4f50 1b5b32317e 1b5b5b41 1b5b313b3541 1b5b3f31303030681b 9b 9b41 c3 c3a1 e28690 f09f)
sent=0
enters=0
chunk=()
flush() {
  [ ${#chunk[@]} -gt 0 ] || return 0
  e2e_keys -H "${chunk[@]}"
  chunk=()
}
while [ "$sent" -lt 20000 ]; do
  case $((RANDOM % 10)) in
    0)  # an escape-sequence fragment or a whole sequence
      f=${fragments[$((RANDOM % ${#fragments[@]}))]}
      while [ -n "$f" ]; do chunk+=("${f:0:2}"); f=${f:2}; sent=$((sent + 1)); done ;;
    1)  # a paste of printable text
      n=$((40 + RANDOM % 120))
      for ((i = 0; i < n; i++)); do printf -v hx '%02x' $((32 + RANDOM % 95)); chunk+=("$hx"); done
      sent=$((sent + n)) ;;
    *)  # single bytes of any value
      for ((i = 0; i < 20; i++)); do
        b=$((RANDOM % 256))
        case $b in
          3 | 26) b=$((b + 1)) ;;                        # Ctrl+C, Ctrl+Z
          13) enters=$((enters + 1)); [ "$enters" -le 40 ] || b=14 ;;
        esac
        printf -v hx '%02x' "$b"
        chunk+=("$hx")
      done
      sent=$((sent + 20)) ;;
  esac
  [ ${#chunk[@]} -lt 300 ] || flush
done
flush
e2e_keys -H 71   # ends a pause the storm may have begun

# Everything the storm typed has been taken in once the screen (but for the
# countdown) has not changed for 3 s, longer than the pause after a group.
settled() {
  local now
  now="$(e2e_screen | sed '1s/Zbyva casu:[^═]*//')"
  if [ "$now" != "${last_screen:-}" ]; then
    last_screen="$now"
    changed_at=$(e2e_now_ms)
    return 1
  fi
  [ $(( $(e2e_now_ms) - changed_at )) -ge 3000 ]
}
E2E_TIMEOUT=60 e2e_wait_for "the screen to settle" settled

kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "the program is gone"
[ "$(e2e_pane "$flags")" = "$before_flags" ] || e2e_fail "terminal modes changed: $before_flags -> $(e2e_pane "$flags")"
screen="$(e2e_screen)"
if printf '%s' "$screen" | LC_ALL=C grep -q $'[\x01-\x08\x0b-\x1f\x7f]'; then
  e2e_fail "control characters on the screen"
fi
rows=0
wide=0
below=""
while IFS= read -r line; do
  rows=$((rows + 1))
  trimmed="${line%"${line##*[! ]}"}"
  [ ${#trimmed} -le 80 ] || wide=$((wide + 1))   # characters, in the UTF-8 locale
  [ "$rows" -le 25 ] || below+="$trimmed"
done <<<"$screen"
[ "$wide" = 0 ] || e2e_fail "$wide rows reach past column 80"
[ -z "$below" ] || e2e_fail "text below row 25: $below"

e2e_signal TERM
e2e_wait_exit
e2e_check_tty_restored
e2e_expect_normal_screen
echo "key storm: $sent bytes ($enters Enters, 40 kept), program alive, screen within 80x25, modes unchanged, terminal restored"
