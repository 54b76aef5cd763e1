#!/bin/sh
# Prints the commands the README gives under a heading: the lines of the
# first code block below `## HEADING`. CI runs the README's commands through
# it, so that what is tested is what the README says.
#
#   tools/readme-command.sh "Build and run"
set -eu
[ $# = 1 ] || { echo "usage: $0 HEADING" >&2; exit 2; }
readme="$(dirname "$0")/../README.md"
cmd="$(awk -v h="## $1" '
  $0 == h { on = 1; next }
  on && /^## / { exit }
  on && /^```/ { if (inblock) exit; inblock = 1; next }
  on && inblock { print }' "$readme")"
[ -n "$cmd" ] || { echo "$0: no command under '## $1' in README.md" >&2; exit 1; }
printf '%s\n' "$cmd"
