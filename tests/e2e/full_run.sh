#!/usr/bin/env bash
# The whole test in a real terminal with every answer right: the rating shows
# 80 and band 8, the space bar leads to the farewell, and the program ends
# with the terminal restored.
source "$(dirname "$0")/lib.sh"
e2e_need_tmux

e2e_start xterm-256color
e2e_to_first_item
e2e_answer_all_right

E2E_TIMEOUT=60 e2e_wait_text 10 5 "Na odpovedi jste spravne odpovedel(a) : 80 "
e2e_text_at 11 5 "                                to je : 100  %" || e2e_fail "percentage"
E2E_TIMEOUT=5 e2e_wait_text 15 5 "Inteligencni kvocient mas pres 135.Toto je extremne vysoka"
e2e_text_at 16 5 "inteligence,hranici temer s genialitou.Takto vysoky kvocient" || e2e_fail "band 8, row 16"
e2e_text_at 17 5 "ma necele 1 %  populace." || e2e_fail "band 8, row 17"

e2e_keys Enter   # not the space bar: nothing happens
e2e_keys Space
e2e_wait_text 10 10 "Mnoho uspechu pri dalsi spolupraci preje"
e2e_keys x
E2E_TIMEOUT=15 e2e_expect_end 0 "after the farewell"
echo "full run: score 80, band 8, farewell, terminal restored"
