#!/usr/bin/env bash
# Without colours (NO_COLOR set, or a terminal that has none): no title
# screen, the start menu comes first; the lists are drawn in reverse video
# with the highlighted entry normal, nothing else is reverse and nothing has
# a colour; every text is the one the colour display shows.
source "$(dirname "$0")/lib.sh"
e2e_need_tmux

# One line per row, one character per cell: R reversed, . normal, C for a
# cell with a colour or any other attribute.
look_map() {
  e2e_style_map | awk '{
    line = ""
    for (c = 1; c <= 80; c++) {
      split($c, p, "/")
      if ((p[1] != "d" && p[1] != "*") || (p[2] != "d" && p[2] != "*") || (p[3] != "" && p[3] != "R")) line = line "C"
      else line = line (p[3] == "R" ? "R" : ".")
    }
    print line
  }'
}
# The map of a screen whose only reverse cells are a list: frame rows TOP-1
# to TOP+COUNT, columns LEFT-1 to LEFT+WIDTH, entry HIGH normal.
expected_map() {
  local top=$1 count=$2 left=$3 width=$4 high=$5 r c line
  for ((r = 1; r <= 25; r++)); do
    line=""
    for ((c = 1; c <= 80; c++)); do
      if ((r >= top - 1 && r <= top + count && c >= left - 1 && c <= left + width)) &&
        ! ((r == top + high - 1 && c >= left && c < left + width)); then
        line+=R
      else
        line+=.
      fi
    done
    echo "$line"
  done
}
no_reverse_map() { expected_map -10 0 -10 0 0; }
map_is() { [ "$(look_map)" = "$1" ]; }
expect_map() {
  local want="$1" what="$2"
  # The attributes come with the text; a short wait covers a redraw in flight.
  e2e_poll 2000 map_is "$want" && return
  echo "expected (R reverse, . normal, C colour):" >&2
  echo "$want" >&2
  echo "shown:" >&2
  look_map >&2
  e2e_fail "$what: wrong attributes"
}

# The texts as the colour display shows them.
e2e_start xterm-256color
e2e_wait_screen 'ＤＯ  －  ＺＯＶＵ'
e2e_keys Space
e2e_wait_text 10 30 "   Start programu   "
menu_text="$(e2e_screen)"
e2e_keys Enter
e2e_wait_text 23 10 " Po precteni stlacte ENTER "
instructions_text="$(e2e_screen)"
e2e_keys Enter
e2e_wait_text 1 60 "Otazka cislo: 1"
e2e_wait_row 1 '^.{4}Zbyva casu: '
item_text="$(e2e_masked_screen)"
e2e_stop

# NO_COLOR set but empty asks for nothing: the colour title still comes.
E2E_SETUP="export NO_COLOR="
e2e_start xterm-256color
e2e_wait_screen 'ＤＯ  －  ＺＯＶＵ'
e2e_stop

menu_or_title() { e2e_screen_matches 'Start programu|ＺＯＶＵ'; }
for run in "NO_COLOR=1 xterm-256color" "- vt100"; do
  read -r setting term <<<"$run"
  if [ "$setting" = - ]; then E2E_SETUP=""; else E2E_SETUP="export $setting"; fi
  what="$term${E2E_SETUP:+ with $setting}"
  e2e_start "$term"
  e2e_wait_for "the first screen" menu_or_title
  e2e_screen_matches 'ＺＯＶＵ' && e2e_fail "$what: the colour title screen was shown"
  e2e_wait_text 10 30 "   Start programu   "
  [ "$(e2e_screen)" = "$menu_text" ] || e2e_fail "$what: the menu's text differs from the colour display's"
  expect_map "$(expected_map 10 2 30 20 1)" "$what: the menu"
  e2e_keys Down
  e2e_wait_for "the highlight on the second entry" test "$(e2e_highlight 10 2 30 20)" = 2
  expect_map "$(expected_map 10 2 30 20 2)" "$what: the menu on its second entry"
  e2e_keys Up Enter
  e2e_wait_text 23 10 " Po precteni stlacte ENTER "
  [ "$(e2e_screen)" = "$instructions_text" ] || e2e_fail "$what: the instructions' text differs from the colour display's"
  expect_map "$(no_reverse_map)" "$what: the instructions"
  e2e_keys Enter
  e2e_wait_text 1 60 "Otazka cislo: 1"
  e2e_wait_row 1 '^.{4}Zbyva casu: '
  [ "$(e2e_masked_screen)" = "$item_text" ] || e2e_fail "$what: item 1's text differs from the colour display's"
  expect_map "$(expected_map 15 5 30 12 1)" "$what: item 1"
  e2e_keys End
  e2e_wait_for "the highlight on the last entry" test "$(e2e_highlight 15 5 30 12)" = 5
  expect_map "$(expected_map 15 5 30 12 5)" "$what: item 1 on its last entry"
  e2e_signal TERM
  e2e_expect_end 143 "$what, SIGTERM"
  e2e_stop
done
echo "monochrome: NO_COLOR=1 and TERM=vt100 start at the menu, lists reversed with the highlight normal, texts as in colour"
