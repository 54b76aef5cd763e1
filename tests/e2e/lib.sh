# Helpers for end-to-end tests: the built program in a real terminal, a pane
# of a private tmux server, driven with send-keys and read with capture-pane.
# Source it from a test script. Every wait polls the pane until a deadline;
# none sleeps for a fixed time.
#
#   e2e_start [TERM [LOCALE]]      start the program in an 80x25 pane
#   e2e_keys KEY...                tmux send-keys (Down, Enter, C-c, -l text...)
#   e2e_wait_text ROW COL TEXT     wait until TEXT stands at ROW, COL (1-based)
#   e2e_wait_row ROW REGEX         wait until row ROW matches the extended REGEX
#   e2e_wait_exit                  wait until the program has ended; sets E2E_STATUS
#   e2e_check_tty_restored         the pane's tty modes after the run equal those before
#   e2e_signal SIG                 send SIG to the program
#   e2e_wait_screen REGEX          wait until some row matches the extended REGEX
#   e2e_start_command CMD          run the shell command CMD in an 80x25 pane instead
#   e2e_pane FORMAT                a tmux format of the pane (#{alternate_on}...)
#   e2e_expect_normal_screen       the alternate screen was left, the cursor is shown
#   e2e_stop                       end the tmux server (the next e2e_start begins afresh)

set -u
# Bash counts characters, tmux prints the pane, in UTF-8.
export LC_ALL=C.UTF-8

E2E_LIB_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
DOZOVU_BIN="${DOZOVU_BIN:-$E2E_LIB_DIR/../../build/dozovu}"
E2E_TIMEOUT="${E2E_TIMEOUT:-10}"  # seconds for each wait
E2E_SOCKET="dozovu-e2e-$$-$RANDOM"
E2E_WORK="$(mktemp -d "${TMPDIR:-/tmp}/dozovu-e2e.XXXXXX")"
E2E_TARGET="e2e:0.0"
E2E_STATUS=""
E2E_PID=""

e2e_tmux() { tmux -L "$E2E_SOCKET" -f /dev/null "$@"; }

# Ends the private server; tmux leaves its socket file behind.
e2e_kill_server() {
  e2e_tmux kill-server >/dev/null 2>&1 || true
  rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$E2E_SOCKET"
}

e2e_cleanup() {
  e2e_kill_server
  rm -rf "$E2E_WORK"
}
trap e2e_cleanup EXIT

# The visible rows of the pane, trailing blanks kept.
e2e_screen() { e2e_tmux capture-pane -p -N -t "$E2E_TARGET"; }

# Row ROW (1-based) of the pane.
e2e_row() { e2e_screen | sed -n "${1}p"; }

e2e_fail() {
  echo "FAIL: $*" >&2
  echo "--- screen ---" >&2
  e2e_screen >&2 || true
  echo "--------------" >&2
  exit 1
}

e2e_now_ms() { echo $(($(date +%s%N) / 1000000)); }

# e2e_wait_for DESCRIPTION COMMAND...: polls COMMAND until it succeeds.
e2e_wait_for() {
  local what="$1"
  shift
  local deadline=$(($(e2e_now_ms) + E2E_TIMEOUT * 1000))
  until "$@"; do
    [ "$(e2e_now_ms)" -lt "$deadline" ] || e2e_fail "timed out waiting for $what"
    sleep 0.01  # the interval between two looks, not a wait for readiness
  done
}

# Starts the program with TERM (default xterm-256color) and LC_ALL (default
# C.UTF-8) in an 80x25 pane. The pane's shell records the tty modes before
# and after the run, and the exit status.
e2e_start() {
  local term="${1:-xterm-256color}" locale="${2:-C.UTF-8}"
  local w="$E2E_WORK"
  [ -x "$DOZOVU_BIN" ] || { echo "no program at $DOZOVU_BIN" >&2; exit 1; }
  rm -f "$w/pid" "$w/status" "$w/before" "$w/after"
  {
    echo "unset NO_COLOR"
    echo "stty -g >'$w/before'"
    # The inner sh execs the program, so the pid it writes is the program's.
    echo "TERM='$term' LC_ALL='$locale' sh -c 'echo \$\$ >\"\$0\"; exec \"\$1\"' '$w/pid' '$DOZOVU_BIN'"
    echo "echo \$? >'$w/status.new'"
    echo "stty -g >'$w/after'"
    echo "mv '$w/status.new' '$w/status'"
    echo "exec cat >/dev/null"
  } >"$w/run.sh"
  e2e_tmux new-session -d -s e2e -x 80 -y 25 "sh '$w/run.sh'"
  e2e_tmux set-option -t e2e status off >/dev/null
  e2e_wait_for "the program to start" test -s "$w/pid"
  E2E_PID="$(cat "$w/pid")"
}

# Runs CMD (a shell command line) in the pane, for tests that need a shell
# or several runs on one terminal.
e2e_start_command() {
  e2e_tmux new-session -d -s e2e -x 80 -y 25 "$1"
  e2e_tmux set-option -t e2e status off >/dev/null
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

e2e_wait_exit() {
  e2e_wait_for "the program to end" e2e_has_status
  E2E_STATUS="$(cat "$E2E_WORK/status")"
}

e2e_check_tty_restored() {
  local before after
  before="$(cat "$E2E_WORK/before")"
  after="$(cat "$E2E_WORK/after")"
  [ -n "$before" ] || e2e_fail "no tty modes were recorded before the run"
  [ "$before" = "$after" ] || e2e_fail "tty modes changed: before $before, after $after"
}

e2e_pane() { e2e_tmux display-message -p -t "$E2E_TARGET" "$1"; }

e2e_expect_normal_screen() {
  [ "$(e2e_pane '#{alternate_on}')" = 0 ] || e2e_fail "the alternate screen is still on"
  [ "$(e2e_pane '#{cursor_flag}')" = 1 ] || e2e_fail "the cursor is still hidden"
}

# Skips the test (status 77) where there is no tmux.
e2e_need_tmux() {
  command -v tmux >/dev/null 2>&1 || { echo "SKIP: no tmux"; exit 77; }
}

e2e_stop() {
  e2e_kill_server
  E2E_PID=""
}
