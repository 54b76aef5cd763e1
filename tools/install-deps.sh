#!/bin/sh
# Installs the Debian packages a job needs, and only those that are missing.
#
#   tools/install-deps.sh GROUP...
#
# Groups:
#   program  build the program
#   tests    the program and its whole test suite (unit, end to end, the
#            package test, sanitizers, fuzzing) and the benchmarks
#   package  build the Debian package, check it (lintian; two builds the
#            same bytes, diffoscope for where they are not), and make a fresh
#            root for CI
#   web      build the browser edition and test it in a headless browser
#
# Every list of packages lives here. apt-get runs only when something is
# missing (and `apt-get update` only then), non-interactively; it needs root.
set -eu

usage() {
  echo "usage: $0 GROUP... (groups: program tests package web)" >&2
  exit 2
}

# group_packages GROUP: the Debian packages of GROUP, one per word.
group_packages() {
  case "$1" in
  program)
    # The run record is written with nlohmann/json (header only) and read
    # by the report and the class server with simdjson; the report's
    # workbook library is loaded at run time, its header is built against.
    echo g++ cmake make pkg-config libncurses-dev nlohmann-json3-dev libsimdjson-dev \
      libxlsxwriter-dev
    # The class server (its own executable): libmicrohttpd for HTTP,
    # libsodium for its tokens.
    echo libmicrohttpd-dev libsodium-dev
    ;;
  tests)
    group_packages program
    echo libgtest-dev libgmock-dev libbenchmark-dev tmux valgrind \
      clang libclang-rt-14-dev clang-tidy clang-format shellcheck mandoc groff-base \
      dpkg-dev file fakeroot lintian desktop-file-utils \
      libxlsxwriter4 python3-pandas python3-openpyxl python3-xlsxwriter jq time
    # The class server's end-to-end test asks it with curl.
    echo curl
    # The start-up benchmark measures two dialog-box programs beside ours.
    echo dialog whiptail
    ;;
  package)
    group_packages program
    echo dpkg-dev file fakeroot lintian debootstrap gzip git diffoscope-minimal
    # The package ships the browser edition's site for the class server:
    # its build builds the web preset too.
    echo emscripten python3-fonttools python3-rjsmin fonts-dejavu-core
    ;;
  web)
    group_packages program
    echo emscripten chromium python3-fonttools python3-rjsmin fonts-dejavu-core
    # The report's result sheets printed to PDF are read back with pdfinfo.
    echo poppler-utils
    # node and npm may come from outside Debian; Debian's npm would conflict
    # with them, so they are asked for only when missing.
    command -v node >/dev/null 2>&1 || echo nodejs
    command -v npm >/dev/null 2>&1 || echo npm
    ;;
  *)
    echo "$0: unknown group '$1'" >&2
    usage
    ;;
  esac
}

[ $# -gt 0 ] || usage
wanted=""
for group in "$@"; do
  wanted="$wanted $(group_packages "$group")" || exit 2
done

missing=""
for pkg in $wanted; do
  case " $missing " in *" $pkg "*) continue ;; esac
  if ! dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null | grep -qx installed; then
    missing="$missing $pkg"
  fi
done
if [ -z "$missing" ]; then
  echo "install-deps: all packages for $* are installed"
  exit 0
fi

if [ "$(id -u)" != 0 ]; then
  echo "install-deps: missing Debian packages:$missing" >&2
  echo "install-deps: run as root, for example: sudo $0 $*" >&2
  exit 1
fi
echo "install-deps: installing$missing"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
# shellcheck disable=SC2086 # one word per package
apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=600 $missing
