#!/usr/bin/env bash
# Keys as the terminals send them, in the test: Up, Down, Home and End in the
# spellings of xterm (both cursor-key modes, with modifiers), rxvt, the
# Linux console and tmux/screen move item 1's five-entry list, keys that
# mean nothing there do not; a lone Esc reaches item 11's answer field as
# its glyph after the short escape delay, not curses' second.
source "$(dirname "$0")/lib.sh"
e2e_need_tmux

highlight_is() { [ "$(e2e_highlight 15 5 30 12)" = "$1" ]; }

e2e_start xterm-256color
e2e_to_first_item
highlight_is 1 || e2e_fail "item 1 does not open on entry 1"

# bytes | highlight after them | what they are. Each row moves the highlight,
# so each wait shows the bytes were taken; keys that must not move come
# first in a row, before one that does.
steps=(
  "1b 5b 42|2|xterm Down"
  "1b 4f 42|3|xterm Down, application cursor keys"
  "1b 5b 41|2|xterm and Linux console Up"
  "1b 4f 41|1|xterm Up, application cursor keys"
  "1b 5b 41|5|Up from the first entry wraps"
  "1b 5b 42|1|Down from the last entry wraps"
  "1b 5b 46|5|xterm End"
  "1b 5b 48|1|xterm Home"
  "1b 4f 46|5|xterm End, application cursor keys"
  "1b 4f 48|1|xterm Home, application cursor keys"
  "1b 5b 34 7e|5|Linux console and tmux End"
  "1b 5b 31 7e|1|Linux console and tmux Home"
  "1b 5b 38 7e|5|rxvt End"
  "1b 5b 37 7e|1|rxvt Home"
  "1b 5b 31 3b 35 42|2|xterm Ctrl+Down"
  "1b 5b 31 3b 32 41|1|xterm Shift+Up"
  "1b 5b 62|2|rxvt Shift+Down"
  "1b 4f 62|3|rxvt Ctrl+Down"
  "1b 5b 61|2|rxvt Shift+Up"
  "1b 4f 61|1|rxvt Ctrl+Up"
  "1b 5b 38 24|5|rxvt Shift+End"
  "1b 5b 37 5e|1|rxvt Ctrl+Home"
  "1b 5b 43 1b 5b 44 1b 5b 42|2|Right and Left do nothing, then Down"
  "1b 5b 35 7e 1b 5b 36 7e 1b 5b 42|3|PgUp and PgDn do nothing, then Down"
  "1b 5b 32 7e 1b 5b 33 7e 1b 4f 50 1b 5b 5b 41 1b 5b 41|2|Insert, Delete, F1 (xterm, Linux console), then Up"
  "1b 5b 39 39 7e 1b 5b 3f 32 35 68 1b 5b 42|3|unknown sequences dropped, then Down"
  "61 20 09 35 1b 5b 42|4|a letter, Space, Tab, a digit, then Down"
)
for s in "${steps[@]}"; do
  IFS='|' read -r bytes want what <<<"$s"
  read -ra hex <<<"$bytes"
  e2e_keys -H "${hex[@]}"
  e2e_wait_for "the highlight on entry $want after $what" highlight_is "$want"
done
# Nothing the keys sent reached the screen as text.
e2e_screen_matches '\[|\^|~' && e2e_fail "bytes of a sequence on the screen"

# Item 11's answer field.
e2e_to_item_11
worst=0
for _ in 1 2 3; do
  sent=$(e2e_now_ms)
  e2e_keys Escape
  e2e_wait_text 15 40 "← "
  took=$(($(e2e_now_ms) - sent))
  [ "$took" -gt "$worst" ] && worst=$took
  # curses would hold a lone Esc for a whole second (ESCDELAY).
  [ "$took" -lt 900 ] || e2e_fail "the lone Esc took $took ms to show"
  e2e_wait_for "the cursor after the glyph" e2e_cursor_at 15 41
  e2e_keys BSpace
  e2e_wait_text 15 40 "  "
  e2e_wait_for "the cursor back at the field's start" e2e_cursor_at 15 40
done
# Esc right before a sequence is a key of its own; the Down after it is
# dropped by the field, the 7 is typed.
e2e_keys -H 1b 1b 5b 42 37
e2e_wait_text 15 40 "←7 "

e2e_signal TERM
e2e_wait_exit
e2e_check_tty_restored
e2e_expect_normal_screen
echo "keys in the test phase: ${#steps[@]} sequences move the list as they should; a lone Esc shows in at most $worst ms"
