# shellcheck shell=bash
# shellcheck disable=SC2034  # the globals set here are read by the scripts that source it
# The class server for end-to-end tests: started on a free loopback port
# (port 0, read back from the printed links), asked with curl, stopped by a
# signal. Every wait polls until a deadline.
#
#   serve_start NAME ARG...   dozovu --serve 0 ARG... in the background; its links
#                             in $E2E_WORK/NAME.links, stderr in NAME.err; sets
#                             SERVE_PID, SERVE_BASE (http://127.0.0.1:PORT), SERVE_KEY;
#                             the words of $SERVE_BEFORE (e.g. prlimit --fsize=N) run it
#   serve_token ID            the personal token of candidate ID
#   serve_stop [SIG]          SIG (TERM) to the server, wait for its end: SERVE_STATUS
#   serve_status METHOD PATH [CURL-ARG...]  the HTTP status of one request
#   serve_site DIR            a small site in DIR (an index.html, a script, a font)
source "$(dirname "${BASH_SOURCE[0]}")/base.sh"
e2e_need curl
e2e_need_program

SERVE_PID=""
SERVE_BASE=""
SERVE_KEY=""
SERVE_LINKS=""
SERVE_STATUS=""

serve_start() {
  local name="$1"
  shift
  SERVE_LINKS="$E2E_WORK/$name.links"
  : >"$SERVE_LINKS"
  # shellcheck disable=SC2086  # SERVE_BEFORE is words
  ${SERVE_BEFORE:-} "$DOZOVU_BIN" --serve 0 "$@" >"$SERVE_LINKS" 2>"$E2E_WORK/$name.err" &
  SERVE_PID=$!
  local tries=0
  until grep -q '^admin	' "$SERVE_LINKS"; do
    kill -0 "$SERVE_PID" 2>/dev/null ||
      e2e_fail "the server ended at start: $(cat "$E2E_WORK/$name.err")"
    tries=$((tries + 1))
    [ "$tries" -lt 500 ] || e2e_fail "the server printed no admin link within 10 s"
    sleep 0.02
  done
  SERVE_BASE="$(sed -nE 's|^admin	(http://[^/]+)/.*|\1|p' "$SERVE_LINKS")"
  SERVE_KEY="$(sed -nE 's|^admin	.*\?k=(.*)$|\1|p' "$SERVE_LINKS")"
}

serve_token() { sed -nE "s|^$1	.*\\?t=(.*)$|\\1|p" "$SERVE_LINKS"; }

serve_stop() {
  kill -"${1:-TERM}" "$SERVE_PID" 2>/dev/null
  set +e
  wait "$SERVE_PID"
  SERVE_STATUS=$?
  set -e
  SERVE_PID=""
}

serve_status() {
  local method="$1" path="$2"
  shift 2
  curl -s -o /dev/null -w '%{http_code}' -X "$method" --path-as-is "$@" "$SERVE_BASE$path"
}

serve_site() {
  mkdir -p "$1/fonts"
  echo '<!doctype html><title>dozovu</title><script src="page.js"></script>' >"$1/index.html"
  echo 'console.log("page")' >"$1/page.js"
  echo 'font' >"$1/fonts/f.ttf"
}

e2e_cleanup() {
  [ -z "$SERVE_PID" ] || kill -KILL "$SERVE_PID" 2>/dev/null
  rm -rf "$E2E_WORK"
}
