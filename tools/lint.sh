#!/usr/bin/env bash
# Static checks: clang-format (the project's .clang-format) over every C++
# file; clang-tidy over src/ (the root .clang-tidy) and over testkit/, tools/,
# bench/ and fuzz/ (tools/.clang-tidy, which their .clang-tidy files link
# to), from the compile commands of a configured build; shellcheck over
# every shell script in the tree; and ESLint over the page's scripts, its
# tests and its benchmarks (web/, tests/web/, bench/web/; the configuration
# is tests/web/eslint.config.js, ESLint the lock file's version from
# tests/web/package.json, installed there with npm ci when it is missing or
# the lock file is newer than the installation). The fuzz targets are built only by clang in
# the fuzz preset, so their compile commands come from that preset configured
# (not built) in BUILD_DIR/lint-fuzz. Prints what it finds; exits 1 if
# anything.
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
if [ -z "$tidy" ] || [ -z "$format" ] || ! command -v shellcheck >/dev/null ||
  ! command -v clang++ >/dev/null; then
  echo "lint: needs clang-tidy, clang-format, shellcheck and clang++ (Debian: clang-tidy clang-format shellcheck clang)" >&2
  exit 2
fi
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "lint: needs node and npm for ESLint (tools/install-deps.sh web)" >&2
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

# run_tidy COMPILE_COMMANDS_DIR FILE...: clang-tidy over the FILEs, each with the
# .clang-tidy nearest to it. Headers are checked through the files that
# include them; the count of warnings suppressed in system headers is left
# out.
run_tidy() {
  local commands="$1"
  shift
  printf '%s\n' "$@" |
    xargs -r -P "$(nproc)" -n 2 "$tidy" --quiet -p "$commands" --warnings-as-errors='*' \
      2> >(grep -v ' warnings generated\.$' >&2)
}
mapfile -t sources < <(files 'src/*.cpp' 'testkit/*.cpp' 'tools/*.cpp' 'bench/*.cpp')
run_tidy "$build" "${sources[@]}" || status=1

fuzz_build="$build/lint-fuzz"
mapfile -t fuzz_sources < <(files 'fuzz/*.cpp')
if ! cmake --preset fuzz -B "$fuzz_build" >"$build/lint-fuzz.log" 2>&1; then
  echo "lint: configuring the fuzz preset in $fuzz_build failed (see $build/lint-fuzz.log)" >&2
  status=1
elif ! run_tidy "$fuzz_build" "${fuzz_sources[@]}"; then
  status=1
fi

mapfile -t scripts < <(files '*.sh' .ci/run)
shellcheck -x -P SCRIPTDIR "${scripts[@]}" || status=1

eslint=tests/web/node_modules/.bin/eslint
if [ ! -x "$eslint" ] || [ tests/web/package-lock.json -nt tests/web/node_modules/.package-lock.json ]; then
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error) || status=1
fi
if [ -x "$eslint" ]; then
  "$eslint" --max-warnings 0 -c tests/web/eslint.config.js web tests/web bench/web || status=1
else
  echo "lint: ESLint could not be installed in tests/web" >&2
  status=1
fi

[ "$status" = 0 ] && echo "lint: clean"
exit "$status"
