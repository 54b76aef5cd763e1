#!/usr/bin/env bash
# The README's two commands, as written there, on a fresh Debian 12 machine:
# a minimal bookworm root made with debootstrap from the mirror this host's
# apt uses, the committed repository cloned into it, and in a chroot (its
# own mount and pid namespaces, so no mount and no process outlives it):
#   1. the build-and-run command inside tmux, quit from the start menu,
#      status 0;
#   2. the build-and-run-the-whole-suite command, status 0;
#   3. the commands that build and install the Debian package; the installed
#      program runs.
#
#   tools/fresh-machine-test.sh
#
# Needs root, debootstrap, git and unshare. The pristine root is kept as a
# tarball in $DOZOVU_FRESH_CACHE (default /var/cache/dozovu-fresh) and every
# run unpacks a new root from it; downloaded .deb files are kept there too
# (a download cache only: every package is installed anew each run).
# DOZOVU_FRESH_MIRROR overrides the mirror; DOZOVU_FRESH_KEEP=1 keeps the root.
set -euo pipefail

repo="$(cd "$(dirname "$0")/.." && pwd)"
cache="${DOZOVU_FRESH_CACHE:-/var/cache/dozovu-fresh}"
tarball="$cache/bookworm-minbase.tar.gz"
suite=bookworm
run_deadline=1800  # seconds for the run command to reach the menu (it installs and builds first)

say() { echo "fresh-machine: $*"; }
die() { echo "fresh-machine: FAIL: $*" >&2; exit 1; }
[ "$(id -u)" = 0 ] || die "needs root (debootstrap, chroot, mounts)"
for tool in debootstrap git unshare chroot; do
  command -v "$tool" >/dev/null 2>&1 || die "needs $tool (tools/install-deps.sh package)"
done

# The first URI that serves $suite itself (not -updates or -security), from
# the host's own apt sources: one-line lists and deb822 .sources files.
host_mirror() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk -v s="$suite" '
      $1 == "deb" {
        i = 2
        if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
        if ($(i + 1) == s) { print $i; exit }
      }' "$f"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk -v s="$suite" '
      function flush() {
        if (deb && enabled && suite_ok && uri != "") { print uri; found = 1; exit }
        deb = 0; enabled = 1; suite_ok = 0; uri = ""
      }
      BEGIN { enabled = 1 }
      /^[ \t]*$/ { flush(); next }
      /^#/ { next }
      tolower($1) == "types:" { for (i = 2; i <= NF; i++) if ($i == "deb") deb = 1 }
      tolower($1) == "enabled:" { enabled = (tolower($2) != "no") }
      tolower($1) == "suites:" { for (i = 2; i <= NF; i++) if ($i == s) suite_ok = 1 }
      tolower($1) == "uris:" { uri = $2 }
      END { if (!found) flush() }' "$f"
  done
}
mirror="${DOZOVU_FRESH_MIRROR:-$(host_mirror | head -1)}"
[ -n "$mirror" ] || die "no apt source for $suite in /etc/apt (set DOZOVU_FRESH_MIRROR)"

run_cmd="$("$repo/tools/readme-command.sh" "Build and run")"
test_cmd="$("$repo/tools/readme-command.sh" "Build and run the whole test suite")"
install_cmd="$("$repo/tools/readme-command.sh" "Install")"
[ "$(wc -l <<<"$run_cmd")" = 1 ] || die "the README's run command is not one line"

start=$SECONDS
mkdir -p "$cache/archives/partial"
if [ ! -s "$tarball" ]; then
  say "making the pristine $suite root (kept in $tarball)"
  tmp="$(mktemp -d /var/tmp/dozovu-tarball.XXXXXX)"
  debootstrap --variant=minbase --make-tarball="$tarball.part" "$suite" "$tmp" "$mirror" >"$cache/make-tarball.log" 2>&1 ||
    { rm -rf "$tmp"; die "debootstrap --make-tarball failed: $(tail -5 "$cache/make-tarball.log")"; }
  rm -rf "$tmp"
  mv "$tarball.part" "$tarball"
fi

root="$(mktemp -d /var/tmp/dozovu-fresh.XXXXXX)"
chmod 0755 "$root"  # a machine's / is open to every user (apt downloads as _apt)
log="$root.log"
# Nothing may be mounted under the root when it is removed: a bind mount of
# /dev still there would take the host's /dev with it.
cleanup() {
  if grep -qF " $root/" /proc/self/mountinfo; then
    echo "fresh-machine: mounts remain under $root; not removing it" >&2
    return
  fi
  if [ "${DOZOVU_FRESH_KEEP:-0}" = 1 ]; then say "root kept at $root, log $log"; else rm -rf "$root" "$log"; fi
}
trap cleanup EXIT

debootstrap --variant=minbase --unpack-tarball="$tarball" "$suite" "$root" "$mirror" >"$log" 2>&1 ||
  die "debootstrap from the tarball failed: $(tail -5 "$log")"
made=$((SECONDS - start))
say "fresh root in ${made}s at $root (mirror from the host's apt sources)"

# The committed state of this checkout, as a user would clone it.
git clone --quiet --no-checkout "$repo" "$root/root/dozovu"
git -C "$root/root/dozovu" fetch --quiet "$repo" HEAD
git -C "$root/root/dozovu" checkout --quiet --detach FETCH_HEAD
say "cloned $(git -C "$root/root/dozovu" rev-parse --short HEAD)"
cp /etc/resolv.conf "$root/etc/resolv.conf"

# What runs inside the chroot: tmux to drive the program (the test's own
# tool, installed first), then the two commands.
cat >"$root/root/fresh-steps.sh" <<'STEPS'
#!/bin/bash
set -u
cd /root/dozovu
fail() { echo "fresh-machine: FAIL: $*" >&2; exit 1; }
step() { echo "fresh-machine: $*"; }

export DEBIAN_FRONTEND=noninteractive
apt-get update -qq && apt-get install -y -qq --no-install-recommends tmux >/root/tmux-install.log 2>&1 ||
  fail "could not install tmux to drive the program: $(tail -5 /root/tmux-install.log)"
tm() { tmux -L fresh -f /dev/null "$@"; }
pane() { tm capture-pane -p -t fresh 2>/dev/null; }
history() { tm capture-pane -p -S -60 -t fresh 2>/dev/null; }
# wait_for SECONDS REGEX: until some row of the pane matches.
wait_for() {
  local end=$((SECONDS + $1))
  while [ $SECONDS -lt $end ]; do
    pane | grep -Eq -- "$2" && return 0
    [ -s /root/run.status ] && return 1
    sleep 0.2
  done
  return 1
}

begin=$SECONDS
tm new-session -d -s fresh -x 80 -y 25 \
  "cd /root/dozovu && { $RUN_CMD; }; echo \$? >/root/run.status"
tm set-option -t fresh remain-on-exit on >/dev/null
wait_for "$RUN_DEADLINE" 'ＤＯ|Start programu' ||
  fail "the run command did not reach the title or menu: $(history)"
step "the run command shows the program after $((SECONDS - begin))s"
if ! pane | grep -q 'Start programu'; then
  tm send-keys -t fresh x
  wait_for 30 'Start programu' || fail "no start menu after the title: $(pane)"
fi
tm send-keys -t fresh Down
tm send-keys -t fresh Enter
wait_for 30 'Dekuji a tesim se na dalsi spolupraci' || fail "no goodbye after the menu's quit entry: $(pane)"
tm send-keys -t fresh y
end=$((SECONDS + 30))
while [ ! -s /root/run.status ] && [ $SECONDS -lt $end ]; do sleep 0.2; done
[ -s /root/run.status ] || fail "the program did not end after the goodbye: $(pane)"
[ "$(cat /root/run.status)" = 0 ] || fail "the run command ended with status $(cat /root/run.status): $(history)"
tm kill-server
step "the run command quit from the menu with status 0 after $((SECONDS - begin))s"

begin=$SECONDS
bash -c "$TEST_CMD" >/root/test.log 2>&1 || fail "the test command failed: $(tail -40 /root/test.log)"
step "the test command passed in $((SECONDS - begin))s: $(grep -E 'tests passed' /root/test.log | tail -1)"
grep -E 'Not Run|Skipped' /root/test.log | sed 's/^/fresh-machine: skipped: /' || true

begin=$SECONDS
bash -ec "$INSTALL_CMD" >/root/install.log 2>&1 || fail "the package commands failed: $(tail -40 /root/install.log)"
dpkg-query -W -f='${db:Status-Status}' dozovu | grep -qx installed || fail "the package is not installed"
version="$(/usr/games/dozovu --version)" || fail "the installed program does not run"
step "the package built and installed in $((SECONDS - begin))s: /usr/games/dozovu says $version"
STEPS
chmod +x "$root/root/fresh-steps.sh"

say "running the README's commands in the root"
# New mount and pid namespaces: the mounts are private to it and go with it,
# and when its first process ends the kernel ends every other one in it.
# shellcheck disable=SC2016 # expanded by the inner shell
unshare --mount --pid --fork --kill-child /bin/bash -c '
  set -e
  root="$1"
  mount --make-rprivate /
  mount -t proc proc "$root/proc"
  mount -t sysfs sysfs "$root/sys"
  mount --rbind /dev "$root/dev"
  mount --bind "$2" "$root/var/cache/apt/archives"
  exec chroot "$root" /usr/bin/env -i HOME=/root TERM=xterm-256color LANG=C.UTF-8 \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    RUN_CMD="$3" TEST_CMD="$4" INSTALL_CMD="$5" RUN_DEADLINE="$6" /bin/bash /root/fresh-steps.sh
' fresh "$root" "$cache/archives" "$run_cmd" "$test_cmd" "$install_cmd" "$run_deadline" || status=$?
status="${status:-0}"

# Nothing of the run is left: no mount under the root, no process in it.
grep -qF " $root/" /proc/self/mountinfo && die "mounts outlived the run: $(grep -F " $root/" /proc/self/mountinfo)"
for p in /proc/[0-9]*; do
  [ "$(readlink "$p/root" 2>/dev/null)" != "$root" ] || die "process ${p#/proc/} outlived the run"
done
[ "$status" = 0 ] || die "the README's commands failed in the fresh root (status $status)"
say "passed in $((SECONDS - start))s (root made in ${made}s); nothing outlived it"
