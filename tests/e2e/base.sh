# shellcheck shell=bash
# shellcheck disable=SC2034  # the globals set here are read by the scripts that source it
# What every end-to-end script needs, with a terminal or without: where the
# program and the trees are, a scratch folder that goes at the end, how a
# test fails or is skipped, and the project's version. lib.sh builds the
# terminal (tmux) on this; a script that needs no terminal sources this alone.
#
#   e2e_fail MESSAGE...            FAIL: MESSAGE on stderr, the test ends (status 1)
#   e2e_need TOOL...               skips the test (status 77) unless every TOOL is there
#   e2e_need_program               fails unless $DOZOVU_BIN can be run
#   e2e_read_version               the project's version from CMakeLists.txt, in E2E_VERSION
#
#   E2E_LIB_DIR                    this folder
#   E2E_SRC_DIR                    the source tree
#   DOZOVU_BIN                     the program (default: the build/ tree's)
#   DOZOVU_BUILD_DIR               the build tree (default: build/)
#   E2E_WORK                       a scratch folder, removed when the script ends

set -u
# Bash counts characters, tmux prints the pane, in UTF-8.
export LC_ALL=C.UTF-8

E2E_LIB_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
E2E_SRC_DIR="$(cd "$E2E_LIB_DIR/../.." && pwd)"
DOZOVU_BIN="${DOZOVU_BIN:-$E2E_SRC_DIR/build/dozovu}"
DOZOVU_BUILD_DIR="${DOZOVU_BUILD_DIR:-$E2E_SRC_DIR/build}"
E2E_WORK="$(mktemp -d "${TMPDIR:-/tmp}/dozovu-e2e.XXXXXX")"
E2E_VERSION=""

# lib.sh redefines it to end its tmux server too.
e2e_cleanup() { rm -rf "$E2E_WORK"; }
trap e2e_cleanup EXIT

# lib.sh redefines it to show the pane as well.
e2e_fail() {
  echo "FAIL: $*" >&2
  exit 1
}

e2e_need() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: no $tool"; exit 77; }
  done
}

# e2e_need_no_sanitizer WHY: skips the test when the program is built with
# a sanitizer's runtime, which WHY says it cannot share the test's limits with.
e2e_need_no_sanitizer() {
  if ldd "$DOZOVU_BIN" 2>/dev/null | grep -Eq 'lib(a|ub|t|m)san'; then
    echo "SKIP: $1"
    exit 77
  fi
}

e2e_need_program() { [ -x "$DOZOVU_BIN" ] || e2e_fail "no program at $DOZOVU_BIN"; }

e2e_read_version() {
  E2E_VERSION="$(sed -nE 's/^project\(dozovu VERSION ([0-9.]+).*/\1/p' "$E2E_SRC_DIR/CMakeLists.txt")"
  [ -n "$E2E_VERSION" ] || e2e_fail "no project version in CMakeLists.txt"
}
