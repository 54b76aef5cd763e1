#!/usr/bin/env bash
# The whole test in a real terminal with every answer right: the rating shows
# 80 and band 8, the space bar leads to the farewell, and the program ends
# with the terminal restored.
source "$(dirname "$0")/lib.sh"
e2e_need_tmux

pick() {  # pick entry N whatever entry the list opens on
  local keys=(Home) i
  for ((i = 1; i < $1; i++)); do keys+=(Down); done
  e2e_keys "${keys[@]}" Enter
}
type_answer() { e2e_keys -l -- "$1"; e2e_keys Enter; }

e2e_start xterm-256color
e2e_to_first_item

# The keys of the right answers, typed ahead: the program reads them in
# order, across the pauses after each group.
for k in 3 1 2 4 2 5 3 5 2 5; do pick "$k"; done
for k in 9 7 15 18 32 12 1 25 18 38; do type_answer "$k"; done
for p in "1 4" "2 3" "2 5" "2 5" "1 5" "1 4" "1 4" "1 4" "1 4" "1 5"; do
  read -r first second <<<"$p"
  pick "$first"
  pick "$second"
done
for k in 3 1 14 16 6 9 36 -1 6 16; do type_answer "$k"; done
for k in d a a j a g k i q o; do type_answer "$k"; done
for k in svetlo kvetina teplomer konstrukter stranka clen motor hazard energie deprese; do
  type_answer "$k"
done
for k in 7 3 10 1 8 2 4 9 6 5; do pick "$k"; done
for k in 5600 11 36 8 960 2.5 1 180 800 99/9; do type_answer "$k"; done

E2E_TIMEOUT=60 e2e_wait_text 10 5 "Na odpovedi jste spravne odpovedel(a) : 80 "
e2e_text_at 11 5 "                                to je : 100  %" || e2e_fail "percentage"
E2E_TIMEOUT=5 e2e_wait_text 15 5 "Inteligencni kvocient mas pres 135.Toto je extremne vysoka"
e2e_text_at 16 5 "inteligence,hranici temer s genialitou.Takto vysoky kvocient" || e2e_fail "band 8, row 16"
e2e_text_at 17 5 "ma necele 1 %  populace." || e2e_fail "band 8, row 17"

e2e_keys Enter   # not the space bar: nothing happens
e2e_keys Space
e2e_wait_text 10 10 "Mnoho uspechu pri dalsi spolupraci preje"
e2e_keys x
E2E_TIMEOUT=15 e2e_wait_exit
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"
e2e_check_tty_restored
e2e_expect_normal_screen
echo "full run: score 80, band 8, farewell, terminal restored"
