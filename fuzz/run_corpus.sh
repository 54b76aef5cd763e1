#!/usr/bin/env bash
# Builds the fuzz targets (the `fuzz` preset), replays each committed corpus
# once, then fuzzes each target for a short fixed time. New inputs go to a
# scratch corpus in the build tree, never into fuzz/corpus/. Fails when any
# input crashes; the crashing input is left in build-fuzz/fuzz/artifacts/.
#
#   fuzz/run_corpus.sh                  # 20 s per target
#   FUZZ_SECONDS=60 fuzz/run_corpus.sh  # longer
#   FUZZ_NO_BUILD=1 fuzz/run_corpus.sh  # use the existing build-fuzz/
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-20}
build="build-fuzz/fuzz"
if [ "${FUZZ_NO_BUILD:-0}" != 1 ]; then
  cmake --preset fuzz
  cmake --build --preset fuzz
fi

artifacts=$build/artifacts
mkdir -p "$artifacts"
failed=()
for target in fuzz_numeric_value fuzz_program fuzz_key_decoder fuzz_record_line; do
  exe=$build/$target
  if [ ! -x "$exe" ]; then
    echo "== $target: not built, skipped"
    continue
  fi
  corpus=fuzz/corpus/$target
  scratch=$build/scratch/$target
  mkdir -p "$scratch"
  dict=()
  [ -f "fuzz/${target#fuzz_}.dict" ] && dict=("-dict=fuzz/${target#fuzz_}.dict")
  common=(-timeout=10 -rss_limit_mb=2048 -artifact_prefix="$artifacts/$target-" "${dict[@]}")

  echo "== $target: replaying $corpus"
  if ! "$exe" "${common[@]}" -runs=0 "$corpus" >"$build/$target-replay.log" 2>&1; then
    tail -n 30 "$build/$target-replay.log"
    failed+=("$target (replay)")
    continue
  fi

  echo "== $target: fuzzing for ${seconds} s"
  if "$exe" "${common[@]}" -max_total_time="$seconds" -print_final_stats=1 \
       "$scratch" "$corpus" >"$build/$target-fuzz.log" 2>&1; then
    grep -E 'stat::(number_of_executed_units|average_exec_per_sec)' "$build/$target-fuzz.log" || true
  else
    tail -n 40 "$build/$target-fuzz.log"
    failed+=("$target")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: ${failed[*]} (inputs in $artifacts)"
  exit 1
fi
echo "all fuzz targets passed"
