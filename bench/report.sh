#!/usr/bin/env bash
# The report over records of many runs: wall time and peak RSS of every
# view of dozovu --report beside jq and a short Python script
# (bench/report_python.py) answering the same question, in the same run, on
# the same file, read once before (from the page cache after that).
#
#   bench/report.sh [BUILD_DIR] [RUNS...]     (defaults: build, 1000 10000 100000)
#
# Records come from build/bench/report_records (format 2, a new id for every
# run) and are kept in BUILD_DIR/bench-data. Each command runs three times
# (once for 100000 runs and more); the median time and the largest peak RSS
# are shown. Needs jq, /usr/bin/time and /usr/bin/python3 (the install
# script's tests group). For 100000 runs and more it checks the targets and
# exits 1 when one is missed:
#   the table in at most jq's time for select(.record=="end");
#   --run at most twice grep -c -F RUNID's time (reading the file once);
#   every view's peak RSS under 64 MiB.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1000 10000 100000)
bin="$build/dozovu"
gen="$build/bench/report_records"
py=/usr/bin/python3
helper=bench/report_python.py
for tool in "$bin" "$gen" /usr/bin/time jq "$py"; do
  command -v "$tool" >/dev/null || { echo "report.sh: needs $tool" >&2; exit 2; }
done
data="$build/bench-data"
mkdir -p "$data"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
missed=0

# measure N CMD...: "seconds KiB" (median of N runs, largest peak RSS;
# the time from the shell's clock, /usr/bin/time's has 10 ms steps).
measure() {
  local n=$1 times=() rss=0 i t m start
  shift
  for ((i = 0; i < n; i++)); do
    start=$EPOCHREALTIME
    /usr/bin/time -f "%M" -o "$tmp/time" "$@" >/dev/null 2>"$tmp/err" ||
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

for runs in "${sizes[@]}"; do
  file="$data/runs-$runs.jsonl"
  [ -s "$file" ] || "$gen" "$runs" >"$file"
  cat "$file" >/dev/null
  n=3
  [ "$runs" -ge 100000 ] && n=1
  lines=$(wc -l <"$file")
  bytes=$(stat -c %s "$file")
  # A run in the middle of the file.
  id=$(sed -n "$((lines / 2))p" "$file" | sed -E 's/.*"run":"([^"]+)".*/\1/')
  echo "### $runs runs: $lines lines, $(mib $((bytes / 1024))) MiB"
  echo
  echo "| view | dozovu | jq | Python |"
  echo "|---|---|---|---|"

  table=$(measure $n "$bin" --report "$file")
  jq_end=$(measure $n jq -c 'select(.record=="end")' "$file")
  py_table=$(measure $n "$py" "$helper" table "$file")
  echo "| table | $(cell "$table") | $(cell "$jq_end") (select(.record==\"end\")) | $(cell "$py_table") |"
  csv=$(measure $n "$bin" --report "$file" --csv)
  echo "| table, --csv | $(cell "$csv") | | |"
  groups=$(measure $n "$bin" --report "$file" --groups --csv)
  echo "| --groups --csv | $(cell "$groups") | | |"

  one=$(measure $n "$bin" --report "$file" --run "$id")
  grep_id=$(measure $n grep -c -F "$id" "$file")
  # shellcheck disable=SC2016 # $id is jq's, not the shell's
  jq_id=$(measure $n jq -c --arg id "$id" 'select(.run==$id)' "$file")
  py_id=$(measure $n "$py" "$helper" run "$file" "$id")
  echo "| --run ID | $(cell "$one") | $(cell "$jq_id") (select(.run==\$id)); grep -c -F: $(cell "$grep_id") | $(cell "$py_id") |"
  one_csv=$(measure $n "$bin" --report "$file" --run "$id" --csv)
  echo "| --run ID --csv | $(cell "$one_csv") | | |"

  answers=$(measure $n "$bin" --report "$file" --answers --csv)
  jq_items=$(measure $n jq -r 'select(.record=="item") | [.run, .item, .correct, .seconds, .at] | @csv' "$file")
  py_answers=$(measure $n "$py" "$helper" answers "$file")
  echo "| --answers --csv | $(cell "$answers") | $(cell "$jq_items") (items as CSV, no candidate) | $(cell "$py_answers") |"

  items=$(measure $n "$bin" --report "$file" --items --csv)
  py_items=$(measure $n "$py" "$helper" items "$file")
  echo "| --items --csv | $(cell "$items") | | $(cell "$py_items") (difficulty, correlation) |"
  xlsx=$(measure 1 "$bin" --report "$file" --xlsx "$tmp/book.xlsx")
  echo "| --xlsx | $(cell "$xlsx"), $(mib $(($(stat -c %s "$tmp/book.xlsx") / 1024))) MiB workbook | | |"
  echo
  [ "$runs" -ge 100000 ] || continue

  # The targets.
  read -r t_table _ <<<"$table"
  read -r t_jq _ <<<"$jq_end"
  read -r t_one _ <<<"$one"
  read -r t_grep _ <<<"$grep_id"
  if awk -v a="$t_table" -v b="$t_jq" 'BEGIN { exit !(a <= b) }'; then
    echo "- table within jq's time: met ($t_table s against $t_jq s)"
  else
    echo "- table within jq's time: **missed** ($t_table s against $t_jq s)"
    missed=1
  fi
  if awk -v a="$t_one" -v b="$t_grep" 'BEGIN { exit !(a <= 2 * b) }'; then
    echo "- --run within twice grep's time: met ($t_one s against 2 x $t_grep s)"
  else
    echo "- --run within twice grep's time: **missed** ($t_one s against 2 x $t_grep s)"
    missed=1
  fi
  worst=0
  for m in "$table" "$csv" "$groups" "$one" "$one_csv" "$answers" "$items" "$xlsx"; do
    read -r _ k <<<"$m"
    [ "$k" -gt "$worst" ] && worst=$k
  done
  if [ "$worst" -lt $((64 * 1024)) ]; then
    echo "- peak RSS under 64 MiB in every view: met (at most $(mib "$worst") MiB)"
  else
    echo "- peak RSS under 64 MiB in every view: **missed** ($(mib "$worst") MiB)"
    missed=1
  fi
  echo
done
exit "$missed"
