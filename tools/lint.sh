#!/usr/bin/env bash
# Static checks: clang-format (the project's .clang-format) over every C++
# file, clang-tidy over src/ with the project's .clang-tidy, from the compile
# commands of a configured build, and shellcheck over every shell script in
# the tree. Prints what it finds; exits 1 if anything.
#
#   tools/lint.sh [BUILD_DIR]      (BUILD_DIR defaults to build)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
if [ ! -f "$build/compile_commands.json" ]; then
  echo "lint: no $build/compile_commands.json; configure first (cmake --preset default)" >&2
  exit 2
fi
tidy=$(command -v clang-tidy || command -v clang-tidy-14 || true)
format=$(command -v clang-format || command -v clang-format-14 || true)
if [ -z "$tidy" ] || [ -z "$format" ] || ! command -v shellcheck >/dev/null; then
  echo "lint: needs clang-tidy, clang-format and shellcheck (Debian: clang-tidy clang-format shellcheck)" >&2
  exit 2
fi

# The files git tracks; every file when the tree is not a git checkout.
files() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files "$@"
  else
    for pattern in "$@"; do
      find . -path ./build -prune -o -path "./$pattern" -type f -print | sed 's|^\./||'
    done
  fi
}

status=0
mapfile -t cxx < <(files '*.cpp' '*.h')
"$format" --dry-run --Werror "${cxx[@]}" || status=1

# Headers under src/ are checked through the files that include them; the
# count of warnings suppressed in system headers is left out.
mapfile -t sources < <(files 'src/*.cpp')
if ! printf '%s\n' "${sources[@]}" |
  xargs -P "$(nproc)" -n 2 "$tidy" --quiet -p "$build" --warnings-as-errors='*' \
    2> >(grep -v ' warnings generated\.$' >&2); then
  status=1
fi

mapfile -t scripts < <(files '*.sh' .ci/run)
shellcheck -x -P SCRIPTDIR "${scripts[@]}" || status=1

[ "$status" = 0 ] && echo "lint: clean"
exit "$status"
