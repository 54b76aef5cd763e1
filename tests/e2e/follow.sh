#!/usr/bin/env bash
# `dozovu --report FILE --follow`: the table live in a terminal, refreshed as
# lines are appended (a run's start, its items, its end), the last item
# reached for a run that has not ended, until Ctrl+C; then the shell's
# screen is back, the tty modes as before and the status 0. Without a
# terminal on standard output it is refused.
source "$(dirname "$0")/lib.sh"

e2e_need_tmux
e2e_need_program
rec="$E2E_WORK/class.jsonl"
start() {
  printf '{"record":"start","run":"%s","seq":1,"format":3,"version":"1.1.0","candidate":"%s","started":"2026-12-24T10:00:00Z","local":"2026-12-24T11:00:00+01:00","host":null,"station":null,"rehearsal":false,"columns":80,"rows":25,"term":null}\n' "$1" "$2" >>"$rec"
}
item() {  # RUN SEQ ITEM: a first-group item, picked wrong
  printf '{"record":"item","run":"%s","seq":%s,"item":%s,"group":1,"picks":[{"entry":4,"text":"x"}],"seconds":2,"at":%s}\n' "$1" "$2" "$3" "$3" >>"$rec"
}
start r1000000-live K-0415
item r1000000-live 2 1

status=0
out="$("$DOZOVU_BIN" --report "$rec" --follow </dev/null 2>&1)" || status=$?
[ "$status" = 2 ] || e2e_fail "--follow into a pipe ended with $status: $out"
[ "$out" = "dozovu: --follow potrebuje terminal na standardnim vystupu." ] ||
  e2e_fail "--follow into a pipe said: $out"

e2e_start_shell
e2e_shell_modes before
e2e_shell_start_program --report "$rec" --follow --utc
e2e_wait_screen '^dozovu --report --follow: 1 behu'
e2e_wait_screen '^Beh       Uchazec  Konec +Otazka  Body  Odpovedi'
e2e_wait_screen '^r1000000  K-0415   neskoncil +1 +1 '
[ "$(e2e_pane '#{alternate_on}')" = 1 ] || e2e_fail "the view is not on the alternate screen"

# Lines appended: the item reached moves on, a second run appears.
item r1000000-live 3 2
e2e_wait_screen '^r1000000  K-0415   neskoncil +2 +2 '
start r2000000-next K-0416
e2e_wait_screen '^r2000000  K-0416   neskoncil '
printf '{"record":"end","run":"r1000000-live","seq":4,"how":"left","score":0,"percentage":0,"band":null,"rating":null,"answered":2,"pauses":0,"pausedSeconds":0,"testSeconds":30,"ended":"2026-12-24T10:01:00Z"}\n' >>"$rec"
e2e_wait_screen '^r1000000  K-0415   stranka opustena +0 +2 '

e2e_keys C-c
e2e_wait_for "the shell's prompt" e2e_screen_matches '^\$ '
e2e_shell_status
[ "$E2E_STATUS" = 0 ] || e2e_fail "Ctrl+C ended the view with $E2E_STATUS"
e2e_check_tty_restored
e2e_expect_normal_screen
e2e_screen_matches 'dozovu --report --follow' && e2e_fail "the view stayed on the shell's screen"
echo "follow: the table live as lines come (item reached, a new run, an end), Ctrl+C gives the shell its screen back, status 0; refused without a terminal"
