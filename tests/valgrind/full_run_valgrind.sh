#!/usr/bin/env bash
# Runs the headless whole-run program under valgrind memcheck: any memory
# error or leak fails. Usage: full_run_valgrind.sh PATH/TO/dozovu_full_run
# Exit 77 (skipped) when valgrind is not installed.
set -euo pipefail
program=${1:?usage: $0 PATH/TO/dozovu_full_run}
if ! command -v valgrind >/dev/null; then
  echo "valgrind not installed: skipped"
  exit 77
fi
exec valgrind --quiet --error-exitcode=1 --leak-check=full --show-leak-kinds=definite,indirect,possible \
  --errors-for-leak-kinds=definite,indirect,possible --track-origins=yes "$program"
