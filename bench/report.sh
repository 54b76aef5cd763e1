#!/usr/bin/env bash
# The report over records of many runs: wall time and peak RSS of every
# view of dozovu --report beside the tools its user would reach for
# instead, each answering the same question in the same run on the same
# file (read once before, so from the page cache): jq, a short Python
# script with the json module (bench/report_python.py), DuckDB's read_json
# (bench/report_duckdb.js, npm's @duckdb/node-api installed in
# bench/duckdb/, its default threads), grep -c -F, and Python's xlsxwriter
# in constant-memory mode (bench/report_xlsxwriter.py). Every output goes to
# a file in the same folder (BUILD_DIR/bench-data/out/), so that each pays
# for writing it.
#
#   bench/report.sh [BUILD_DIR] [RUNS...]        (defaults: build, 1000 20000 100000)
#   bench/report.sh --ci BUILD_DIR [RUNS...]     (one round, no DuckDB, no figures checked)
#
# Records come from BUILD_DIR/bench/report_records (format 2, a new id for
# every run) and are kept in BUILD_DIR/bench-data. Each command runs three
# times (once for 100000 runs and more); the median time and the largest
# peak RSS are shown. Needs jq, /usr/bin/time and /usr/bin/python3 with
# xlsxwriter (the install script's tests group); DuckDB is left out when
# bench/duckdb/node_modules is missing (`cd bench/duckdb && npm install`).
# For 100000 runs and more it says which targets are met (issue 29):
#   the table in at most 0.3 of the Python script's time, and no slower
#   than DuckDB; --items and --answers in at most 1.3 times the table's;
#   --run in at most 1.5 times grep -c -F's; the workbook no slower than
#   xlsxwriter's; every view's peak RSS under 64 MiB.
# It exits 1 when a command fails; the targets are reported, not enforced.
set -euo pipefail
cd "$(dirname "$0")/.."
ci=0
if [ "${1:-}" = --ci ]; then
  ci=1
  shift
fi
build=${1:-build}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1000 20000 100000)
bin="$build/dozovu"
gen="$build/bench/report_records"
py=/usr/bin/python3
helper=bench/report_python.py
for tool in "$bin" "$gen" /usr/bin/time jq grep "$py"; do
  command -v "$tool" >/dev/null || { echo "report.sh: needs $tool" >&2; exit 2; }
done
duckdb=0
if [ "$ci" = 0 ] && [ -d bench/duckdb/node_modules/@duckdb/node-api ] && command -v node >/dev/null; then
  duckdb=1
fi
xlsx_py=0
"$py" -c 'import xlsxwriter' 2>/dev/null && xlsx_py=1
data="$build/bench-data"
out="$data/out"
mkdir -p "$data" "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# measure N NAME CMD...: "seconds KiB" (median of N runs, largest peak
# RSS; the time from the shell's clock, /usr/bin/time's has 10 ms steps).
# The command's output goes to $out/NAME.
measure() {
  local n=$1 name=$2 times=() rss=0 i t m start
  shift 2
  for ((i = 0; i < n; i++)); do
    start=$EPOCHREALTIME
    /usr/bin/time -f "%M" -o "$tmp/time" "$@" >"$out/$name" 2>"$tmp/err" ||
      { echo "report.sh: failed: $* ($(head -c 300 "$tmp/err"))" >&2; exit 1; }
    t=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.3f", b - a }')
    read -r m <"$tmp/time"
    times+=("$t")
    [ "$m" -gt "$rss" ] && rss=$m
  done
  printf '%s %s\n' "$(printf '%s\n' "${times[@]}" | sort -g | sed -n "$(((n + 1) / 2))p")" "$rss"
}
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
cell() { read -r s k <<<"$1"; printf '%s s, %s MiB' "$s" "$(mib "$k")"; }
secs() { read -r s _ <<<"$1"; echo "$s"; }
# target TEXT A LIMIT: "met" when A <= LIMIT.
target() {
  if awk -v a="$2" -v b="$3" 'BEGIN { exit !(a <= b) }'; then
    echo "- $1: met ($2 s against $3 s)"
  else
    echo "- $1: **missed** ($2 s against $3 s)"
  fi
}

echo "Load average before: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores"
echo
for runs in "${sizes[@]}"; do
  file="$data/runs-$runs.jsonl"
  [ -s "$file" ] || "$gen" "$runs" >"$file"
  cat "$file" >/dev/null
  n=3
  [ "$runs" -ge 100000 ] && n=1
  [ "$ci" = 1 ] && n=1
  lines=$(wc -l <"$file")
  bytes=$(stat -L -c %s "$file")
  # A run in the middle of the file.
  id=$(sed -n "$((lines / 2))p" "$file" | sed -E 's/.*"run":"([^"]+)".*/\1/')
  echo "### $runs runs: $lines lines, $(mib $((bytes / 1024))) MiB"
  echo
  echo "| view | dozovu | jq | Python | DuckDB | other |"
  echo "|---|---|---|---|---|---|"

  table=$(measure $n table.txt "$bin" --report "$file")
  jq_end=$(measure $n jq-end.json jq -c 'select(.record=="end")' "$file")
  py_table=$(measure $n python-table.txt "$py" "$helper" table "$file")
  dd_table="" dd_cell=""
  if [ "$duckdb" = 1 ]; then
    dd_table=$(measure $n duckdb-table.log node bench/report_duckdb.js table "$file" "$out/duckdb-table.csv")
    dd_cell=$(cell "$dd_table")
  fi
  echo "| table | $(cell "$table") | $(cell "$jq_end") (select(.record==\"end\")) | $(cell "$py_table") | $dd_cell | |"
  csv=$(measure $n table.csv "$bin" --report "$file" --csv)
  echo "| table, --csv | $(cell "$csv") | | | | |"
  groups=$(measure $n groups.csv "$bin" --report "$file" --groups --csv)
  echo "| --groups --csv | $(cell "$groups") | | | | |"

  one=$(measure $n run.txt "$bin" --report "$file" --run "$id")
  grep_id=$(measure $n grep.txt grep -c -F "$id" "$file")
  # shellcheck disable=SC2016 # $id is jq's, not the shell's
  jq_id=$(measure $n jq-run.json jq -c --arg id "$id" 'select(.run==$id)' "$file")
  py_id=$(measure $n python-run.txt "$py" "$helper" run "$file" "$id")
  echo "| --run ID | $(cell "$one") | $(cell "$jq_id") (select(.run==\$id)) | $(cell "$py_id") | | grep -c -F: $(cell "$grep_id") |"
  one_csv=$(measure $n run.csv "$bin" --report "$file" --run "$id" --csv)
  echo "| --run ID --csv | $(cell "$one_csv") | | | | |"

  answers=$(measure $n answers.csv "$bin" --report "$file" --answers --csv)
  jq_items=$(measure $n jq-items.csv jq -r 'select(.record=="item") | [.run, .item, .correct, .seconds, .at] | @csv' "$file")
  py_answers=$(measure $n python-answers.csv "$py" "$helper" answers "$file")
  dd_answers="" dd_cell=""
  if [ "$duckdb" = 1 ]; then
    dd_answers=$(measure $n duckdb-answers.log node bench/report_duckdb.js answers "$file" "$out/duckdb-answers.csv")
    dd_cell="$(cell "$dd_answers") (COPY ... TO CSV)"
  fi
  echo "| --answers --csv | $(cell "$answers") | $(cell "$jq_items") (items' @csv, no candidate) | $(cell "$py_answers") | $dd_cell | |"

  items=$(measure $n items.csv "$bin" --report "$file" --items --csv)
  py_items=$(measure $n python-items.txt "$py" "$helper" items "$file")
  echo "| --items --csv | $(cell "$items") | | $(cell "$py_items") (difficulty, correlation) | | |"
  xlsx=$(measure 1 xlsx.log "$bin" --report "$file" --xlsx "$out/book.xlsx")
  xl_py="" xl_cell=""
  if [ "$xlsx_py" = 1 ]; then
    xl_py=$(measure 1 xlsxwriter.log "$py" bench/report_xlsxwriter.py "$file" "$out/xlsxwriter.xlsx")
    xl_cell="xlsxwriter (constant memory): $(cell "$xl_py"), $(mib $(($(stat -c %s "$out/xlsxwriter.xlsx") / 1024))) MiB workbook"
  fi
  echo "| --xlsx | $(cell "$xlsx"), $(mib $(($(stat -c %s "$out/book.xlsx") / 1024))) MiB workbook | | | | $xl_cell |"
  echo
  [ "$runs" -ge 100000 ] || continue

  # The targets, as figures: a loaded machine moves them.
  t_table=$(secs "$table")
  target "table within 0.3 of the Python script's time" "$t_table" \
    "$(awk -v p="$(secs "$py_table")" 'BEGIN { printf "%.3f", 0.3 * p }')"
  [ -z "$dd_table" ] || target "table no slower than DuckDB" "$t_table" "$(secs "$dd_table")"
  limit=$(awk -v t="$t_table" 'BEGIN { printf "%.3f", 1.3 * t }')
  target "--items within 1.3 times the table's time" "$(secs "$items")" "$limit"
  target "--answers --csv within 1.3 times the table's time" "$(secs "$answers")" "$limit"
  target "--run within 1.5 times grep -c -F's time" "$(secs "$one")" \
    "$(awk -v g="$(secs "$grep_id")" 'BEGIN { printf "%.3f", 1.5 * g }')"
  [ -z "$xl_py" ] || target "the workbook no slower than xlsxwriter" "$(secs "$xlsx")" "$(secs "$xl_py")"
  worst=0
  for m in "$table" "$csv" "$groups" "$one" "$one_csv" "$answers" "$items" "$xlsx"; do
    read -r _ k <<<"$m"
    [ "$k" -gt "$worst" ] && worst=$k
  done
  if [ "$worst" -lt $((64 * 1024)) ]; then
    echo "- peak RSS under 64 MiB in every view: met (at most $(mib "$worst") MiB)"
  else
    echo "- peak RSS under 64 MiB in every view: **missed** ($(mib "$worst") MiB)"
  fi
  echo
done
echo "Load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
