# shellcheck shell=bash
# shellcheck disable=SC2034  # the globals set here are read by the scripts that source it
# Helpers for end-to-end tests: the built program in a real terminal, a pane
# of a private tmux server, driven with send-keys and read with capture-pane.
# Source it from a test script (it brings base.sh: e2e_fail, e2e_need, the
# paths, E2E_WORK). Every wait polls the pane until a deadline; none sleeps
# for a fixed time.
#
# Starting and ending
#   e2e_start [TERM [LOCALE [ARG...]]]  start the program (with ARGs) in an 80x25 pane
#                                  ($E2E_SETUP: shell lines run just before it, e.g.
#                                  export NO_COLOR=1; $E2E_AFTER: shell lines run once it
#                                  ended, its status in $status; $E2E_SIZE: another pane
#                                  size, e.g. 80x24)
#   e2e_start_command CMD          run the shell command CMD in an 80x25 pane instead
#   e2e_add_run NAME CMD [AFTER]   one more run of a shell command for e2e_start_runs
#   e2e_start_runs                 the runs added, one after another in a fresh pane
#   e2e_expect_run NAME STATUS ERR the run NAME ended with STATUS within a second, stderr ERR
#   e2e_expect_terminal_untouched  the runs left the tty modes and the pane as they were
#   e2e_start_shell                an interactive shell in the pane, at its first prompt
#   e2e_shell_line LINE            type LINE at the shell's prompt
#   e2e_shell_modes NAME [WHAT]    the shell writes its tty modes to $E2E_WORK/NAME
#   e2e_shell_start_program [ARG...] the program from the shell's prompt (E2E_PID its pid)
#   e2e_shell_status               after the end: the shell's $? in E2E_STATUS, its modes
#                                  where e2e_check_tty_restored reads them
#   e2e_wait_exit                  wait until the program has ended; sets E2E_STATUS
#   e2e_ended                      the program has ended (its status is recorded)
#   e2e_expect_end STATUS WHAT     wait for the end: STATUS, tty modes, normal screen back
#   e2e_expect_killed_by SIG [WHERE] the same for death by SIG (128 + its number)
#   e2e_check_tty_restored         the pane's tty modes after the run equal those before
#   e2e_expect_normal_screen       the alternate screen was left, the cursor is shown
#   e2e_stop                       end the tmux server (the next e2e_start begins afresh)
#   e2e_signal SIG                 send SIG to the program
#   e2e_alive PID                  PID runs (a zombie counts as gone)
#   e2e_need_tmux                  skips the test (status 77) where there is no tmux
#
# Keys and waits
#   e2e_keys KEY...                tmux send-keys (Down, Enter, C-c, -l text...)
#   e2e_wait_text ROW COL TEXT     wait until TEXT stands at ROW, COL (1-based)
#   e2e_wait_row ROW REGEX         wait until row ROW matches the extended REGEX
#   e2e_wait_screen REGEX          wait until some row matches the extended REGEX
#   e2e_hold MS WHAT COMMAND...    COMMAND holds at every look for MS milliseconds
#   e2e_poll MS COMMAND...         wait for COMMAND; status 1 at the deadline
#   e2e_pane FORMAT                a tmux format of the pane (#{alternate_on}...)
#   e2e_resize WxH                 resize the window and wait for the pane's new size
#   e2e_shows_notice_only          only the too-small notice ($E2E_NOTICE) is in the pane
#   e2e_cursor_at ROW COL          the cursor is shown at ROW, COL
#
# Places in a run
#   e2e_to PLACE                   from the start to title, menu or instructions (colour
#                                  display), or list, field or pause (as below)
#   e2e_to_first_item              title (colour only), menu, instructions: item 1's list
#   e2e_to_item_11                 on from item 1's list to item 11's answer field
#   e2e_to_pause_after_item_10     on from item 1's list into the pause after item 10
#   e2e_answer_all_right           from item 1's list, every answer right, typed ahead
#   e2e_answer_right_groups N      the same for groups 1 to N
#   e2e_countdown                  the countdown on row 1 in steps (59 to a minute)
#   e2e_next_step                  wait for the countdown's next step (E2E_STEP_AT: when)
#   e2e_masked_screen              the rows with the countdown's digits masked
#   e2e_snapshot                   after the next step: before, before_looks, v0, t0
#
# Looks
#   e2e_style_map                  the look of every cell: fg/bg/flags (B bold, R reverse...)
#   e2e_looks                      the same for the 80x25 screen at the top left
#   e2e_expect_looks BEFORE WHAT   the screen looks as BEFORE, cell by cell
#   e2e_highlight TOP N LEFT WIDTH the highlighted entry of a list (0 when none or unclear)
#
# E2E_TIMEOUT_MS, where set, takes the place of E2E_TIMEOUT for a wait.

# shellcheck source=base.sh
source "$(dirname "${BASH_SOURCE[0]}")/base.sh"

E2E_TIMEOUT="${E2E_TIMEOUT:-10}"  # seconds for each wait
E2E_SOCKET="dozovu-e2e-$$-$RANDOM"
E2E_TARGET="e2e:0.0"
E2E_STATUS=""
E2E_PID=""
E2E_RUNS=()

e2e_tmux() { tmux -L "$E2E_SOCKET" -f /dev/null "$@"; }

e2e_size_x() { local s="${E2E_SIZE:-80x25}"; echo "${s%x*}"; }
e2e_size_y() { local s="${E2E_SIZE:-80x25}"; echo "${s#*x}"; }

# Ends the private server; tmux leaves its socket file behind.
e2e_kill_server() {
  e2e_tmux kill-server >/dev/null 2>&1 || true
  rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$E2E_SOCKET"
}

e2e_cleanup() {
  e2e_kill_server
  rm -rf "$E2E_WORK"
}

# The visible rows of the pane, trailing blanks kept.
e2e_screen() { e2e_tmux capture-pane -p -N -t "$E2E_TARGET"; }

# Row ROW (1-based) of the pane.
e2e_row() { e2e_screen | sed -n "${1}p"; }

# The pane, where there is one, follows the message.
e2e_fail() {
  echo "FAIL: $*" >&2
  if e2e_tmux has-session -t e2e >/dev/null 2>&1; then
    echo "--- screen ---" >&2
    e2e_screen >&2 || true
    echo "--------------" >&2
  fi
  exit 1
}

e2e_now_ms() { echo $(($(date +%s%N) / 1000000)); }

# e2e_wait_for DESCRIPTION COMMAND...: polls COMMAND until it succeeds.
e2e_wait_for() {
  local what="$1"
  shift
  local deadline=$(($(e2e_now_ms) + ${E2E_TIMEOUT_MS:-$((E2E_TIMEOUT * 1000))}))
  until "$@"; do
    [ "$(e2e_now_ms)" -lt "$deadline" ] || e2e_fail "timed out waiting for $what"
    sleep 0.01  # the interval between two looks, not a wait for readiness
  done
}

# The words, each quoted for sh and followed by a blank.
e2e_quote() {
  local word
  for word in "$@"; do printf "'%s' " "${word//\'/\'\\\'\'}"; done
}

# e2e_pane_script FILE: the shell script FILE runs in a fresh pane of
# $E2E_SIZE (default 80x25).
e2e_pane_script() { e2e_start_command "sh '$1'"; }

# Starts the program with TERM (default xterm-256color), LC_ALL (default
# C.UTF-8) and the ARGs in an 80x25 pane. The pane's shell records the tty
# modes before and after the run, and the exit status. The pane shows only
# the program: the shell's own notes ("Terminated") go to
# $E2E_WORK/shell.err, the program's stderr to the terminal.
e2e_start() {
  local term="${1:-xterm-256color}" locale="${2:-C.UTF-8}"
  local w="$E2E_WORK"
  shift "$(($# < 2 ? $# : 2))"
  e2e_need_program
  rm -f "$w/pid" "$w/status" "$w/status.new" "$w/before" "$w/after"
  {
    echo "exec 3>&2 2>'$w/shell.err'"
    echo "unset NO_COLOR"
    echo "ulimit -c 0"  # SIGQUIT would leave a core file
    echo "${E2E_SETUP:-}"
    echo "stty -g >'$w/before'"
    # The inner sh execs the program, so the pid it writes is the program's;
    # it gives the program the terminal as stderr (a redirection of the
    # outer command would hold for the shell's note on the end too).
    echo "TERM='$term' LC_ALL='$locale' sh -c 'echo \$\$ >\"\$0\"; exec \"\$@\" 2>&3 3>&-' '$w/pid' $(e2e_quote "$DOZOVU_BIN" "$@")"
    echo "status=\$?"
    echo "echo \$status >'$w/status.new'"
    echo "stty -g >'$w/after'"
    echo "${E2E_AFTER:-}"
    echo "mv '$w/status.new' '$w/status'"
    echo "exec cat >/dev/null"
  } >"$w/run.sh"
  e2e_pane_script "$w/run.sh"
  e2e_wait_for "the program to start" test -s "$w/pid"
  E2E_PID="$(cat "$w/pid")"
}

# Runs CMD (a shell command line) in the pane, for tests that need a shell
# or several runs on one terminal.
e2e_start_command() {
  e2e_tmux new-session -d -s e2e -x "$(e2e_size_x)" -y "$(e2e_size_y)" "$1"
  e2e_tmux set-option -t e2e status off >/dev/null
}

# e2e_add_run NAME COMMAND [AFTER]: one more run for e2e_start_runs, of the
# shell command COMMAND: its stderr goes to $E2E_WORK/NAME.err, its exit
# status to NAME.rc and the milliseconds it took to NAME.ms; AFTER follows
# the whole (e.g. "| cat >FILE").
e2e_add_run() {
  local w="$E2E_WORK"
  E2E_RUNS+=("s=\$(date +%s%N)"
    "{ $2 2>'$w/$1.err'; echo \$? >'$w/$1.rc'; } ${3:-}"
    "e=\$(date +%s%N); echo \$(((e - s) / 1000000)) >'$w/$1.ms'")
}

# Runs the commands e2e_add_run added, one after another, in a fresh pane
# whose shell records the tty modes before and after them; returns when the
# last has ended.
e2e_start_runs() {
  local w="$E2E_WORK"
  rm -f "$w/before" "$w/after" "$w/done"
  {
    echo "stty -g >'$w/before'"
    printf '%s\n' "${E2E_RUNS[@]}"
    echo "stty -g >'$w/after'"
    echo "echo done >'$w/done'"
    echo "exec cat >/dev/null"
  } >"$w/runs.sh"
  E2E_RUNS=()
  e2e_pane_script "$w/runs.sh"
  e2e_wait_for "the runs to finish" test -s "$w/done"
}

# e2e_expect_run NAME STATUS STDERR: the run NAME ended with exit status
# STATUS within a second, its stderr exactly STDERR; sets E2E_RUN_MS to the
# time it took.
e2e_expect_run() {
  local name="$1" w="$E2E_WORK"
  [ "$(cat "$w/$name.err")" = "$3" ] || e2e_fail "$name: stderr was '$(cat -v "$w/$name.err")'"
  [ "$(cat "$w/$name.rc")" = "$2" ] || e2e_fail "$name: exit status $(cat "$w/$name.rc")"
  E2E_RUN_MS="$(cat "$w/$name.ms")"
  [ "$E2E_RUN_MS" -lt 1000 ] || e2e_fail "$name: took $E2E_RUN_MS ms"
}

# After e2e_start_runs: the tty modes as before, nothing written to the
# pane, the normal screen and the cursor as they were.
e2e_expect_terminal_untouched() {
  [ "$(cat "$E2E_WORK/before")" = "$(cat "$E2E_WORK/after")" ] || e2e_fail "tty modes changed"
  e2e_screen_matches '[^ ]' && e2e_fail "something was written to the terminal"
  e2e_expect_normal_screen
}

# An interactive bash with job control in the pane (prompt "$ ",
# TERM=xterm-256color, colours allowed), for suspending to a shell or
# several runs on one terminal; returns at its first prompt.
e2e_start_shell() {
  e2e_start_command "env -u NO_COLOR PS1='$ ' TERM=xterm-256color bash --norc --noprofile -i"
  e2e_wait_row 1 '^\$'
}

# e2e_shell_line LINE: types the command line LINE at the shell's prompt.
e2e_shell_line() {
  e2e_keys -l "$1"
  e2e_keys Enter
}

# e2e_shell_modes NAME [WHAT]: the shell writes its tty modes to
# $E2E_WORK/NAME; returns once they are there (WHAT names them in a failure).
e2e_shell_modes() {
  rm -f "$E2E_WORK/$1"
  e2e_shell_line "stty -g >$E2E_WORK/$1"
  e2e_wait_for "the modes ${2:-$1}" test -s "$E2E_WORK/$1"
}

# e2e_shell_start_program [ARG...]: runs the program with the ARGs from the
# shell's prompt; returns once it runs, with its pid in E2E_PID.
# shellcheck disable=SC2120  # the ARGs are optional
e2e_shell_start_program() {
  local w="$E2E_WORK"
  e2e_need_program
  rm -f "$w/pid"
  # The inner sh execs the program, so the pid it writes is the program's.
  e2e_shell_line "sh -c 'echo \$\$ >$w/pid; exec \"\$0\" \"\$@\"' $(e2e_quote "$DOZOVU_BIN" "$@")"
  e2e_wait_for "the program to start" test -s "$w/pid"
  E2E_PID="$(cat "$w/pid")"
}

# Once the program has ended and the shell prompts again: the shell writes
# the program's exit status, into E2E_STATUS, and its tty modes, which
# e2e_check_tty_restored compares with those of `e2e_shell_modes before`.
e2e_shell_status() {
  local w="$E2E_WORK"
  rm -f "$w/status" "$w/after"
  e2e_shell_line "echo \$? >$w/status; stty -g >$w/after"
  e2e_wait_for "the status" test -s "$w/status"
  e2e_wait_for "the modes after" test -s "$w/after"
  E2E_STATUS="$(cat "$w/status")"
}

e2e_keys() { e2e_tmux send-keys -t "$E2E_TARGET" "$@"; }

e2e_signal() { kill -s "$1" "$E2E_PID"; }

e2e_text_at() {
  local line
  line="$(e2e_row "$1")"
  [ "${line:$(($2 - 1)):${#3}}" = "$3" ]
}

e2e_row_matches() { e2e_row "$1" | grep -Eq -- "$2"; }

e2e_wait_text() { e2e_wait_for "\"$3\" at row $1, column $2" e2e_text_at "$@"; }

e2e_screen_matches() { e2e_screen | grep -Eq -- "$1"; }

e2e_wait_screen() { e2e_wait_for "a row to match /$1/" e2e_screen_matches "$1"; }

e2e_wait_row() { e2e_wait_for "row $1 to match /$2/" e2e_row_matches "$@"; }

e2e_has_status() { [ -s "$E2E_WORK/status" ]; }

# The shell records the status right after the program ends, before it
# records the modes.
e2e_ended() { [ -s "$E2E_WORK/status.new" ] || [ -s "$E2E_WORK/status" ]; }

e2e_wait_exit() {
  e2e_wait_for "the program to end" e2e_has_status
  E2E_STATUS="$(cat "$E2E_WORK/status")"
}

# e2e_expect_end STATUS WHAT: waits for the program's end, which must come
# with exit status STATUS, the tty modes as before the run, the normal
# screen and the cursor back; WHAT names the case in a failure.
e2e_expect_end() {
  e2e_wait_exit
  [ "$E2E_STATUS" = "$1" ] || e2e_fail "$2: exit status $E2E_STATUS, expected $1"
  e2e_check_tty_restored
  e2e_expect_normal_screen
}

# e2e_expect_killed_by SIG [WHERE]: e2e_expect_end for death by SIG (the
# status 128 + its number), sent at WHERE.
e2e_expect_killed_by() {
  local n
  n=$(kill -l "$1")
  e2e_expect_end $((128 + n)) "SIG$1${2:+ in the $2}"
}

e2e_check_tty_restored() {
  local before after
  before="$(cat "$E2E_WORK/before")"
  after="$(cat "$E2E_WORK/after")"
  [ -n "$before" ] || e2e_fail "no tty modes were recorded before the run"
  [ "$before" = "$after" ] || e2e_fail "tty modes changed: before $before, after $after"
}

e2e_pane() { e2e_tmux display-message -p -t "$E2E_TARGET" "$1"; }

# The notice shown in place of the screen while the window is too small.
E2E_NOTICE="Okno je prilis male. Zvetsete ho prosim alespon na 80 x 24 znaku."
# Only the notice stands in the pane: on row 1, every other row blank.
e2e_shows_notice_only() {
  local screen
  screen="$(e2e_screen)"
  [ "$(sed -n '1s/ *$//p' <<<"$screen")" = "$E2E_NOTICE" ] && ! sed 1d <<<"$screen" | grep -q '[^ ]'
}

# Resizes the window to WxH and waits until the pane has that size.
e2e_pane_is() { [ "$(e2e_pane '#{pane_width}x#{pane_height}')" = "$1" ]; }
e2e_resize() {
  e2e_tmux resize-window -t e2e -x "${1%x*}" -y "${1#*x}"
  e2e_wait_for "a pane of $1" e2e_pane_is "$1"
}

e2e_expect_normal_screen() {
  [ "$(e2e_pane '#{alternate_on}')" = 0 ] || e2e_fail "the alternate screen is still on"
  [ "$(e2e_pane '#{cursor_flag}')" = 1 ] || e2e_fail "the cursor is still hidden"
}

# Skips the test (status 77) where there is no tmux.
e2e_need_tmux() { e2e_need tmux; }

e2e_stop() {
  e2e_kill_server
  E2E_PID=""
}

# e2e_poll MS COMMAND...: like e2e_wait_for, but returns 1 at the deadline
# instead of failing the test (for a failure that explains itself).
e2e_poll() {
  local until=$(($(e2e_now_ms) + $1))
  shift
  until "$@"; do
    [ "$(e2e_now_ms)" -lt "$until" ] || return 1
    sleep 0.01  # the interval between two looks
  done
}

# e2e_hold MS WHAT COMMAND...: COMMAND must succeed at every look until MS
# milliseconds have passed; the first look that fails fails the test.
e2e_hold() {
  local ms="$1" what="$2"
  shift 2
  local until=$(($(e2e_now_ms) + ms))
  while [ "$(e2e_now_ms)" -lt "$until" ]; do
    "$@" || e2e_fail "$what did not hold"
    sleep 0.01  # the interval between two looks
  done
}

e2e_alive() {
  local state
  if [ -r "/proc/$1/stat" ]; then
    state="$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null)" || return 1
    [ -n "$state" ] && [ "${state%% *}" != Z ]
  else
    kill -0 "$1" 2>/dev/null
  fi
}

# Right after a countdown step: the screen (countdown masked) in `before`,
# its colours in `before_looks`, the countdown in `v0` and the time in `t0`.
e2e_snapshot() {
  e2e_next_step
  before="$(e2e_masked_screen)"
  before_looks="$(e2e_looks)"
  v0="$(e2e_countdown)"
  t0=$(e2e_now_ms)
}

# e2e_to PLACE: from the start of the program (colour display) to one of
# the places it waits: the title, the start menu, the instructions, item 1's
# list, item 11's answer field, the pause after item 10.
e2e_to() {
  case "$1" in
    title) e2e_wait_row 4 '^ {12}ＤＯ  －  ＺＯＶＵ' ;;
    menu)
      e2e_to title
      e2e_keys x
      e2e_wait_text 10 29 "║   Start programu   ║"
      ;;
    instructions)
      e2e_to menu
      e2e_keys Enter
      e2e_wait_text 23 10 " Po precteni stlacte ENTER "
      ;;
    list) e2e_to_first_item ;;
    field)
      e2e_to_first_item
      e2e_to_item_11
      ;;
    pause)
      e2e_to_first_item
      e2e_to_pause_after_item_10
      ;;
    *) e2e_fail "no place called '$1'" ;;
  esac
}

# From the start into item 1's list, with the countdown shown on row 1.
e2e_to_first_item() {
  e2e_wait_screen 'ＤＯ  －  ＺＯＶＵ|Start programu'
  e2e_screen_matches 'Start programu' || e2e_keys Space
  e2e_wait_text 10 30 "   Start programu   "
  e2e_keys Enter
  e2e_wait_text 23 10 " Po precteni stlacte ENTER "
  e2e_keys Enter
  e2e_wait_text 1 60 "Otazka cislo: 1"
  e2e_wait_row 1 '^.{4}Zbyva casu:  39  :  [0-9]+ '
}

# From item 1's list on through items 1 to 10 (Enter takes the highlighted
# entry), the pause after them and group 2's intro, into item 11's answer
# field, with the countdown on the new screen.
e2e_to_item_11() {
  e2e_keys Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter
  e2e_wait_text 1 60 "Otazka cislo: 11"
  e2e_wait_row 1 '^.{4}Zbyva casu: '
  e2e_wait_for "the answer field's cursor" e2e_cursor_at 15 40
}

# From item 1's list on through items 1 to 10 into the 2-second pause after
# item 10. A countdown step seen after the tenth Enter shows the key was
# taken; the pause, which that step cannot outlast, has begun.
e2e_to_pause_after_item_10() {
  local v
  e2e_keys Enter Enter Enter Enter Enter Enter Enter Enter Enter
  e2e_wait_text 1 60 "Otazka cislo: 10"
  e2e_keys Enter
  v="$(e2e_countdown)" || e2e_fail "no countdown on row 1"
  E2E_TIMEOUT=2 e2e_wait_for "the countdown during the pause" e2e_countdown_moved "$v"
  e2e_text_at 1 60 "Otazka cislo: 10" || e2e_fail "the pause after item 10 is over already"
}

# From item 1's list on, the keys of every right answer, typed ahead: the
# program reads them in order, across the pauses after each group.
e2e_answer_all_right() { e2e_answer_right_groups 8; }

# e2e_answer_right_groups N: the same for groups 1 to N only (item 10 N + 1
# is next).
e2e_answer_right_groups() {
  local k p
  e2e_pick() {  # entry N whatever entry the list opens on
    local keys=(Home) i
    for ((i = 1; i < $1; i++)); do keys+=(Down); done
    e2e_keys "${keys[@]}" Enter
  }
  e2e_type_answer() { e2e_keys -l -- "$1"; e2e_keys Enter; }
  [ "$1" -ge 1 ] && for k in 3 1 2 4 2 5 3 5 2 5; do e2e_pick "$k"; done
  [ "$1" -ge 2 ] && for k in 9 7 15 18 32 12 1 25 18 38; do e2e_type_answer "$k"; done
  [ "$1" -ge 3 ] && for p in "1 4" "2 3" "2 5" "2 5" "1 5" "1 4" "1 4" "1 4" "1 4" "1 5"; do
    e2e_pick "${p% *}"
    e2e_pick "${p#* }"
  done
  [ "$1" -ge 4 ] && for k in 3 1 14 16 6 9 36 -1 6 16; do e2e_type_answer "$k"; done
  [ "$1" -ge 5 ] && for k in d a a j a g k i q o; do e2e_type_answer "$k"; done
  [ "$1" -ge 6 ] && for k in svetlo kvetina teplomer konstrukter stranka clen motor hazard energie deprese; do
    e2e_type_answer "$k"
  done
  [ "$1" -ge 7 ] && for k in 7 3 10 1 8 2 4 9 6 5; do e2e_pick "$k"; done
  [ "$1" -ge 8 ] && for k in 5600 11 36 8 960 2.5 1 180 800 99/9; do e2e_type_answer "$k"; done
  return 0
}

e2e_countdown() {
  local row
  row="$(e2e_row 1)"
  [[ "$row" =~ ^.{4}Zbyva\ casu:\ +([0-9]+)\ +:\ +([0-9]+)\  ]] || return 1
  echo $((BASH_REMATCH[1] * 59 + BASH_REMATCH[2]))
}

# The cursor is shown at ROW, COL (1-based).
e2e_cursor_at() { [ "$(e2e_pane '#{cursor_flag} #{cursor_y} #{cursor_x}')" = "1 $(($1 - 1)) $(($2 - 1))" ]; }

e2e_countdown_moved() { [ "$(e2e_countdown)" != "$1" ]; }

# Waits for the countdown's next step, so that a measurement starts on one;
# sets E2E_STEP_AT to the time it was seen.
e2e_next_step() {
  local v
  v="$(e2e_countdown)" || e2e_fail "no countdown on row 1"
  E2E_TIMEOUT=3 e2e_wait_for "the countdown to move on" e2e_countdown_moved "$v"
  E2E_STEP_AT=$(e2e_now_ms)
}

# The countdown line keeps its place; only its digits are masked.
e2e_masked_screen() {
  e2e_screen | sed -E '1s/^(.{4}Zbyva casu:) +[0-9]+ +: +[0-9]+ +/\1 ## : ## /'
}

# The look of every cell, from the escape sequences of capture-pane -e: one
# line per row, one word per cell, "fg/bg/flags" with fg and bg the SGR
# colour ("d" default, "37", "5;208"...; "*" for the colour a blank does
# not show) and the flags B bold, D dim, I italic, U underline, K blink,
# R reverse, H hidden, S struck. One character is taken as one cell
# (80-column screens, no wide characters); the blanks capture-pane leaves
# off at the end of a row come back as default blanks.
# shellcheck disable=SC2016  # Perl's own variables, not the shell's
E2E_STYLE_PERL='
  my %s; sub reset_all { %s = (fg => "d", bg => "d", f => "") } reset_all();
  sub flag { my ($c, $on) = @_; $s{f} =~ s/$c//g; $s{f} .= $c if $on; $s{f} = join "", sort split //, $s{f} }
  sub sgr {
    my @p = map { $_ eq "" ? 0 : $_ } split /[;:]/, $_[0], -1; @p = (0) unless @p;
    while (@p) {
      my $n = shift @p;
      if ($n == 0) { reset_all() }
      elsif ($n == 1) { flag("B", 1) } elsif ($n == 2) { flag("D", 1) }
      elsif ($n == 3) { flag("I", 1) } elsif ($n == 4) { flag("U", 1) }
      elsif ($n == 5 || $n == 6) { flag("K", 1) } elsif ($n == 7) { flag("R", 1) }
      elsif ($n == 8) { flag("H", 1) } elsif ($n == 9) { flag("S", 1) }
      elsif ($n == 22) { flag("B", 0); flag("D", 0) } elsif ($n == 23) { flag("I", 0) }
      elsif ($n == 24) { flag("U", 0) } elsif ($n == 25) { flag("K", 0) }
      elsif ($n == 27) { flag("R", 0) } elsif ($n == 28) { flag("H", 0) } elsif ($n == 29) { flag("S", 0) }
      elsif (($n >= 30 && $n <= 37) || ($n >= 90 && $n <= 97)) { $s{fg} = $n }
      elsif (($n >= 40 && $n <= 47) || ($n >= 100 && $n <= 107)) { $s{bg} = $n }
      elsif ($n == 39) { $s{fg} = "d" } elsif ($n == 49) { $s{bg} = "d" }
      elsif ($n == 38 || $n == 48) {
        my $k = shift(@p) // 0;
        my $c = $k == 5 ? "5;" . (shift(@p) // 0) : "2;" . join(",", splice(@p, 0, 3));
        $s{$n == 38 ? "fg" : "bg"} = $c;
      }
    }
  }
  while (my $line = <STDIN>) {
    chomp $line; my @out;
    while (length $line) {
      if ($line =~ s/^\e\[([0-9;:]*)m//) { sgr($1); next }
      if ($line =~ s/^\e\[[0-9;:?]*[\x40-\x7e]// || $line =~ s/^\e.//) { next }
      $line =~ s/^(.)//s;
      # A blank shows only its background (its foreground when reversed).
      my ($fg, $bg) = ($s{fg}, $s{bg});
      if ($1 eq " " && $s{f} !~ /[US]/) { if ($s{f} =~ /R/) { $bg = "*" } else { $fg = "*" } }
      push @out, "$fg/$bg/$s{f}";
    }
    push @out, "*/d/" while @out < $ENV{E2E_WIDTH};  # trimmed blanks
    print join(" ", @out), "\n";
  }'

e2e_style_map() {
  e2e_tmux capture-pane -p -e -N -t "$E2E_TARGET" |
    E2E_WIDTH="$(e2e_pane '#{pane_width}')" perl -CSD -e "$E2E_STYLE_PERL"
}

# The look of the 80x25 screen at the top left of the pane.
e2e_looks() { e2e_style_map | head -25 | cut -d' ' -f1-80; }

# e2e_expect_looks BEFORE WHAT: the screen looks as BEFORE (from e2e_looks)
# did, cell by cell; a cell drawn one way at first and another way after a
# redraw shows the same model cell in two looks.
e2e_expect_looks() {
  local now
  now="$(e2e_looks)"
  [ "$now" = "$1" ] && return
  echo "cells that look different (row, column: before -> now):" >&2
  paste -d'\n' <(echo "$1") <(echo "$now") | awk '
    NR % 2 == 1 { split($0, b, " "); next }
    { n = split($0, a, " "); for (c = 1; c <= n; c++) if (a[c] != b[c] && shown++ < 12) printf "  %d, %d: %s -> %s\n", NR / 2, c, b[c], a[c] }
    END { if (shown > 12) printf "  ... %d cells in all\n", shown }' >&2
  e2e_fail "the colours differ $2"
}

# e2e_highlight TOP COUNT LEFT WIDTH: the entry (1 to COUNT) of the list
# whose first entry stands at row TOP, column LEFT, that is drawn unlike
# the list's frame, when exactly one is and every cell of every other entry
# looks like the frame; else 0.
e2e_highlight() {
  e2e_style_map | awk -v top="$1" -v n="$2" -v left="$3" -v width="$4" '
    function part(a, b) { return a == b || a == "*" || b == "*" }
    function alike(a, b,  x, y) {
      split(a, x, "/"); split(b, y, "/")
      return part(x[1], y[1]) && part(x[2], y[2]) && x[3] == y[3]
    }
    NR >= top && NR < top + n {
      frame = $(left - 1); like = 0
      for (c = left; c < left + width; c++) if (alike($c, frame)) like++
      if (like == 0) { found++; at = NR - top + 1 }
      else if (like != width) bad = 1
    }
    END { print (found == 1 && !bad) ? at : 0 }'
}
