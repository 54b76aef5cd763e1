#!/usr/bin/env bash
# Czech letters typed in a UTF-8 locale (tmux send-keys -l): at items 51 and
# 52 "světlo" and "květina" show without the marks the screen's character
# set lacks (svetlo, kvetina), are judged right, and the record keeps the
# letters as keyed beside what the field showed; the screen's own letters
# with marks (á at item 55) show as they are and are judged right too.
source "$(dirname "$0")/lib.sh"
e2e_need_tmux

w="$E2E_WORK"
rec="$w/run.jsonl"
line_of() { grep "\"item\":$1," "$rec"; }
has_item() { line_of "$1" >/dev/null; }

e2e_start xterm-256color C.UTF-8 --record "$rec" --candidate K-51
e2e_to_first_item
e2e_answer_right_groups 5
E2E_TIMEOUT=30 e2e_wait_text 1 60 "Otazka cislo: 51"
e2e_keys -l -- "světlo"
e2e_wait_text 15 45 "svetlo"
e2e_keys Enter
e2e_wait_text 1 60 "Otazka cislo: 52"
e2e_keys -l -- "květina"
e2e_wait_text 15 45 "kvetina"
e2e_keys Enter
e2e_wait_text 1 60 "Otazka cislo: 53"
e2e_keys -l -- "teploměr"
e2e_keys Enter
e2e_wait_text 1 60 "Otazka cislo: 54"
e2e_keys -l -- "Konstruktér"
e2e_keys Enter
e2e_wait_text 1 60 "Otazka cislo: 55"
e2e_keys -l -- "stránka"
e2e_wait_text 15 45 "stránka"
e2e_keys Enter
e2e_wait_text 1 60 "Otazka cislo: 56"
e2e_wait_for "item 55's line" has_item 55
e2e_keys C-c
e2e_wait_exit
[ "$E2E_STATUS" = 130 ] || e2e_fail "exit status $E2E_STATUS after Ctrl+C"

# item # what the field showed # what was keyed
expected=(
  "51#svetlo#světlo"
  "52#kvetina#květina"
  "53#teplomer#teploměr"
  "54#Konstruktér#Konstruktér"
  "55#stránka#stránka"
)
for e in "${expected[@]}"; do
  IFS='#' read -r item typed keyed <<<"$e"
  line="$(line_of "$item")" || e2e_fail "no line for item $item"
  [[ "$line" == *"\"typed\":\"$typed\",\"keyed\":\"$keyed\",\"correct\":true,"* ]] ||
    e2e_fail "item $item: $line"
done
grep -q '"format":3' "$rec" || e2e_fail "the start line is not format 3"
"$DOZOVU_BIN" --report "$rec" --run K-51 >"$w/report" 2>"$w/report.err" ||
  e2e_fail "--report failed: $(cat "$w/report.err")"
echo "czech letters: shown without the marks the screen lacks, judged right, kept as keyed"
