#!/bin/sh
# Runs a command in the source root with the compiler and linker flags of a
# Debian package build in the environment, where the deb preset takes them
# ($env{DOZOVU_DEB_CXXFLAGS} and $env{DOZOVU_DEB_LDFLAGS}):
#
#   tools/deb-env.sh cmake --preset deb
#
# The flags are dpkg-buildflags' with every hardening feature on. It runs
# dpkg-buildflags in the source root, whatever the caller's directory: the
# prefix map it adds turns the working directory into ".", so no path of the
# checkout is compiled into the program (the error stop's file names, the
# debug information). CMake does not read CPPFLAGS, so they go first in the
# C++ flags. Debian 12's dpkg lacks two hardening flags that later releases
# have (stack clash protection; control-flow protection, an x86 feature);
# they are added where dpkg did not add them itself.
set -eu
[ $# -gt 0 ] || { echo "usage: $0 COMMAND [ARG...]   (for example: $0 cmake --preset deb)" >&2; exit 2; }
cd "$(dirname "$0")/.."
for tool in dpkg-buildflags dpkg-architecture; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$0: needs $tool (tools/install-deps.sh package)" >&2; exit 1; }
done

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS)"

# with FLAGS FLAG: FLAGS and FLAG, unless FLAGS has it already.
with() {
  case " $1 " in
  *" $2 "*) printf '%s' "$1" ;;
  *) printf '%s %s' "$1" "$2" ;;
  esac
}
cxxflags="$(with "$cxxflags" -fstack-clash-protection)"
case "$(dpkg-architecture -qDEB_HOST_ARCH_CPU)" in
amd64 | i386) cxxflags="$(with "$cxxflags" -fcf-protection)" ;;
esac

export DOZOVU_DEB_CXXFLAGS="$cxxflags"
export DOZOVU_DEB_LDFLAGS="$ldflags"
DOZOVU_DEB_FLAGS_FROM="dpkg-buildflags $(dpkg-query -W -f='${Version}' dpkg 2>/dev/null || echo '?'), $DEB_BUILD_MAINT_OPTIONS"
export DOZOVU_DEB_FLAGS_FROM
exec "$@"
