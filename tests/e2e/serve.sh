#!/usr/bin/env bash
# The class server from the command line: its start (links, refusals),
# what it takes and refuses, paths that never reach a file outside the
# site, the admin's key, the live view, a restart that keeps repeats out,
# a record that cannot be written (5xx, never a line reported kept), and its
# orderly end on SIGTERM.
source "$(dirname "$0")/serve_lib.sh"
set -e
w="$E2E_WORK"
serve_site "$w/site"
printf 'K-01\nK-02\n\nK-03\n' >"$w/class.txt"
echo 'outside the site' >"$w/secret.txt"
rec="$w/runs.jsonl"

# Refused at start, each with one line saying why.
expect_refusal() {
  local what="$1" want="$2"
  shift 2
  set +e
  "$DOZOVU_BIN" "$@" >"$w/out" 2>"$w/err"
  local status=$?
  set -e
  [ "$status" = 2 ] || e2e_fail "$what: status $status, stderr $(cat "$w/err")"
  grep -qF -- "$want" "$w/err" || e2e_fail "$what: stderr '$(cat "$w/err")' lacks '$want'"
  [ ! -s "$w/out" ] || e2e_fail "$what: printed $(cat "$w/out")"
}
expect_refusal "neither list nor --open" "--candidates SEZNAM" --serve 0 --record "$rec"
expect_refusal "both" "nelze spojit" --serve 0 --record "$rec" --open --candidates "$w/class.txt"
expect_refusal "no record" "--record" --serve 0 --open
printf 'K-01\n=SUM(A1)\n' >"$w/bad.txt"
expect_refusal "a bad id" "radek 2" --serve 0 --record "$rec" --candidates "$w/bad.txt" --site "$w/site"
printf 'K-01\nK-01\n' >"$w/twice.txt"
expect_refusal "an id twice" "dvakrat" --serve 0 --record "$rec" --candidates "$w/twice.txt" --site "$w/site"
expect_refusal "no site" "stranka testu" --serve 0 --record "$rec" --open --site "$w/nothing"
expect_refusal "a bad address" "adresa" --serve nowhere:80 --record "$rec" --open --site "$w/site"
[ ! -e "$rec" ] || e2e_fail "a refused start made the record"

serve_start one --record "$rec" --candidates "$w/class.txt" --site "$w/site"
[ "$(cut -f1 "$SERVE_LINKS" | tr '\n' ' ')" = "admin K-01 K-02 K-03 " ] ||
  e2e_fail "links: $(cat "$SERVE_LINKS")"
grep -qE '^K-01	http://127\.0\.0\.1:[0-9]+/\?t=[A-Za-z0-9_-]{22,}$' "$SERVE_LINKS" ||
  e2e_fail "a personal link: $(cat "$SERVE_LINKS")"
[ "$(stat -c %a "$rec.secret")" = 600 ] || e2e_fail "the key file's mode: $(stat -c %a "$rec.secret")"
t1="$(serve_token K-01)"
t2="$(serve_token K-02)"

# Every answer carries the page's policy, nosniff and no-referrer.
curl -s -D "$w/headers" -o /dev/null "$SERVE_BASE/?t=$t1"
for header in "Content-Security-Policy: default-src 'self'; script-src 'self' 'wasm-unsafe-eval'" \
  "X-Content-Type-Options: nosniff" "Referrer-Policy: no-referrer"; do
  grep -qiF "$header" "$w/headers" || e2e_fail "no '$header' in $(cat "$w/headers")"
done
settings="$(curl -s "$SERVE_BASE/site.json?t=$t1")"
[ "$settings" = "{\"alive\":\"alive\",\"candidate\":\"K-01\",\"record\":{\"post\":\"collect\"},\"station\":null,\"token\":\"$t1\"}" ] ||
  e2e_fail "site.json: $settings"
[ "$(serve_status GET "/site.json?t=nothing")" = 404 ] || e2e_fail "site.json with a made-up token"
[ "$(serve_status GET /site.json)" = 403 ] || e2e_fail "site.json without a token"

# Paths: only the site's files, however spelt.
for path in "/../secret.txt" "/%2e%2e/secret.txt" "/%2E%2E%2Fsecret.txt" "/..%2fsecret.txt" \
  "/fonts/../../secret.txt" "/fonts/%2e%2e/%2e%2e/secret.txt" "/.%2e/secret.txt" \
  "/%252e%252e/secret.txt" "/fonts/..%5c..%5csecret.txt" "/secret.txt%00.js"; do
  body="$(curl -s --path-as-is "$SERVE_BASE$path")"
  case "$body" in *outside*) e2e_fail "$path gave a file outside the site" ;; esac
  [ "$(serve_status GET "$path")" = 404 ] || e2e_fail "$path: $(serve_status GET "$path")"
done
[ "$(curl -s "$SERVE_BASE/fonts/f.ttf")" = font ] || e2e_fail "a site file in a folder"
[ "$(serve_status PUT /)" = 405 ] || e2e_fail "PUT"
[ "$(serve_status DELETE /collect)" = 405 ] || e2e_fail "DELETE"

run=aaaaaaaa-1111-4222-8333-444444444444
start="{\"record\":\"start\",\"format\":3,\"run\":\"$run\",\"seq\":1,\"version\":\"1.0.0\",\"candidate\":\"K-01\",\"started\":\"2026-12-31T09:00:00Z\",\"local\":\"2026-12-31T10:00:00+01:00\",\"host\":null,\"station\":null,\"rehearsal\":false,\"columns\":80,\"rows\":25,\"term\":null}"
item() { echo "{\"record\":\"item\",\"run\":\"$run\",\"seq\":$(($1 + 1)),\"item\":$1,\"group\":1,\"picks\":[{\"entry\":1,\"text\":\"a\"}],\"seconds\":2.5,\"at\":$((10 * $1))}"; }
post() {
  curl -s -o /dev/null -w '%{http_code}' -H 'Content-Type: text/plain;charset=utf-8' \
    --data-binary "@$2" "$SERVE_BASE/collect?t=$1"
}
{ echo "$start"; item 1; } >"$w/batch1"
[ "$(post "$t1" "$w/batch1")" = 204 ] || e2e_fail "the first batch"
[ "$(post "$t1" "$w/batch1")" = 204 ] || e2e_fail "the first batch again"
[ "$(wc -l <"$rec")" = 2 ] || e2e_fail "after a repeat: $(cat "$rec")"
grep -qE '"seq":1,.*"received":"2[0-9]{3}-[0-9]{2}-[0-9]{2}T[0-9:]{8}\.[0-9]{3}Z"}$' "$rec" ||
  e2e_fail "no receipt time: $(cat "$rec")"
sum="$(md5sum <"$rec")"

# Refused, and the record unchanged.
item 2 >"$w/item2"
head -c 70000 /dev/zero | tr '\0' ' ' >"$w/big"
{ printf '{"record":"item","run":"%s","seq":3,"typed":"' "$run"; head -c 17000 /dev/zero | tr '\0' x; printf '"}\n'; } >"$w/longline"
echo '{"record":"start","format":1,"run":"x1","candidate":null}' >"$w/format1"
[ "$(post "nothing" "$w/item2")" = 403 ] || e2e_fail "a made-up token"
[ "$(post "$t2" "$w/item2")" = 403 ] || e2e_fail "another candidate's token"
[ "$(post "$SERVE_KEY" "$w/item2")" = 403 ] || e2e_fail "the admin key as a token"
[ "$(post "$t1" "$w/big")" = 413 ] || e2e_fail "a body over 64 KiB"
[ "$(post "$t1" "$w/longline")" = 413 ] || e2e_fail "a line over 16 KiB"
[ "$(post "$t1" "$w/format1")" = 400 ] || e2e_fail "a format-1 line"
[ "$(md5sum <"$rec")" = "$sum" ] || e2e_fail "a refused post changed the record: $(cat "$rec")"

# The admin: nothing without the key; the runs with it.
for path in /admin /admin/runs.json /admin/report.csv /admin/answers.csv /admin/report.xlsx; do
  for key in "" "?k=wrong" "?k=$t1"; do
    [ "$(serve_status GET "$path$key")" = 403 ] || e2e_fail "$path$key without the right key"
    case "$(curl -s "$SERVE_BASE$path$key")" in *K-01* | *"$run"*) e2e_fail "$path$key told of a run" ;; esac
  done
done
curl -s -D "$w/admin-headers" -o "$w/admin.html" "$SERVE_BASE/admin?k=$SERVE_KEY"
grep -qi '^Cache-Control: no-store' "$w/admin-headers" || e2e_fail "admin without no-store"
grep -q 'src="admin/admin.js"' "$w/admin.html" || e2e_fail "the admin page: $(cat "$w/admin.html")"
curl -s -o /dev/null -w '%{http_code}' -H 'Content-Type: application/json' \
  --data-binary "{\"run\":\"$run\",\"item\":2,\"secondsLeft\":2200,\"pause\":\"hidden\"}" \
  "$SERVE_BASE/alive?t=$t1" >"$w/alive"
[ "$(cat "$w/alive")" = 204 ] || e2e_fail "a heartbeat: $(cat "$w/alive")"
runs="$(curl -s "$SERVE_BASE/admin/runs.json?k=$SERVE_KEY")"
if command -v jq >/dev/null; then
  [ "$(jq -r '.runs | length' <<<"$runs")" = 1 ] || e2e_fail "runs.json: $runs"
  [ "$(jq -r '.runs[0] | [.run, .candidate, .item, .state, .pause, .secondsLeft, .answered, .score] | map(tostring) | join(" ")' <<<"$runs")" = \
    "$run K-01 2 paused hidden 2200 1 null" ] || e2e_fail "runs.json: $runs"
fi
[ "$(md5sum <"$rec")" = "$sum" ] || e2e_fail "a heartbeat reached the record"
# The report's download reads the format-3 lines the server stored, with
# when their first and last arrived.
csv="$(curl -s "$SERVE_BASE/admin/report.csv?k=$SERVE_KEY" | tr -d '\r')"
grep -Eq "^$run,K-01,.*,[0-9-]+T[0-9:]+\.[0-9]{3}Z,[0-9-]+T[0-9:]+\.[0-9]{3}Z\$" <<<"$csv" ||
  e2e_fail "the report download: $csv"

# SIGTERM: an orderly end, status 0.
serve_stop TERM
[ "$SERVE_STATUS" = 0 ] || e2e_fail "SIGTERM: status $SERVE_STATUS"

# The same files after a restart: the same links, the repeats known.
cp "$SERVE_LINKS" "$w/first.links"
serve_start two --record "$rec" --candidates "$w/class.txt" --site "$w/site"
diff <(sed 's|http://[^/]*/|/|' "$w/first.links") <(sed 's|http://[^/]*/|/|' "$SERVE_LINKS") ||
  e2e_fail "the links changed across a restart"
{ echo "$start"; item 1; item 2; } >"$w/batch2"
[ "$(post "$t1" "$w/batch2")" = 204 ] || e2e_fail "after the restart"
[ "$(wc -l <"$rec")" = 3 ] || e2e_fail "after the restart: $(cat "$rec")"
serve_stop INT
[ "$SERVE_STATUS" = 0 ] || e2e_fail "SIGINT: status $SERVE_STATUS"

# A record that takes nothing more (a file-size limit): 5xx and a line on
# stderr, the line not reported kept; it goes in once the limit is gone.
if command -v prlimit >/dev/null; then
  size="$(stat -c %s "$rec")"
  SERVE_BEFORE="prlimit --fsize=$((size + 10))" serve_start full --record "$rec" \
    --candidates "$w/class.txt" --site "$w/site"
  item 3 >"$w/item3"
  [ "$(post "$t1" "$w/item3")" = 503 ] || e2e_fail "a full record: not 5xx"
  grep -q 'soubor by prekrocil povolenou velikost' "$w/full.err" || e2e_fail "stderr: $(cat "$w/full.err")"
  serve_stop TERM
  serve_start free --record "$rec" --candidates "$w/class.txt" --site "$w/site"
  [ "$(post "$t1" "$w/item3")" = 204 ] || e2e_fail "after the limit: not kept"
  [ "$(grep -c '"seq":4,' "$rec")" -ge 1 ] || e2e_fail "after the limit: $(cat "$rec")"
  serve_stop TERM
fi
echo "serve: refusals at start, links, policy headers, paths, posts refused and kept once, admin key, runs.json, restart, a full record, SIGTERM and SIGINT"
