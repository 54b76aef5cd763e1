#!/usr/bin/env bash
# A damaged terminfo entry (a copy of xterm-256color through TERMINFO, with
# one fixed corruption each) never leaves the terminal raw: the program
# runs, or says in one line what is wrong, and the tty modes after it equal
# those before. Each corruption once did harm: curses crashed on the first
# (SIGSEGV in tigetstr, from start_color), called exit() with the terminal
# raw on the second ("Out of memory"), and printed its own warnings on the
# third.
source "$(dirname "$0")/lib.sh"
e2e_need_tmux
e2e_need infocmp tic perl

w="$E2E_WORK"
# The entry compiled afresh, so that its layout is known (numbers 32 bits wide).
infocmp -x xterm-256color >"$w/xterm.ti" || e2e_fail "no xterm-256color entry to copy"
mkdir -p "$w/base"
tic -x -o "$w/base" "$w/xterm.ti" 2>/dev/null || e2e_fail "tic could not compile the copy"
# shellcheck disable=SC2016  # Perl's own variables, not the shell's
patch_perl='
  my ($in, $out, $kind) = @ARGV;
  open(my $f, "<:raw", $in) or die "$in: $!"; local $/; my $d = <$f>; close $f;
  my ($magic, $names, $bools, $nums, $strs, $size) = unpack "v6", $d;
  die "not an entry with 32-bit numbers\n" unless $magic == 0x21e;
  my $num_at = 12 + $names + $bools; $num_at++ if ($names + $bools) % 2;
  my $str_at = $num_at + 4 * $nums;
  my $ext_at = $str_at + 2 * $strs + $size; $ext_at++ if $size % 2;
  my ($eb, $en, $es) = unpack "v3", substr($d, $ext_at, 6);
  die "no extended capabilities\n" unless $es > 0;
  my $en_at = $ext_at + 10 + $eb; $en_at++ if $eb % 2;
  my $offsets_at = $en_at + 4 * $en;  # the strings offsets, then the names offsets
  if ($kind eq "name") {  # the last name far outside the names table
    substr($d, $offsets_at + 2 * ($es + $eb + $en + $es - 1), 2) = pack "v", 0x7fff;
  } elsif ($kind eq "colors") {  # colors#2080375040
    substr($d, $num_at + 4 * 13, 4) = pack "V", 2080375040;
  } elsif ($kind eq "string") {  # the first string capability at offset -3
    substr($d, $str_at, 2) = pack "v", 0xfffd;
  } else { die "no corruption called $kind\n" }
  open(my $o, ">:raw", $out) or die "$out: $!"; print $o $d; close $o;'
damaged() {
  mkdir -p "$w/$1/x"
  perl -e "$patch_perl" "$w/base/x/xterm-256color" "$w/$1/x/xterm-256color" "$1" ||
    e2e_fail "$1: the corruption could not be made"
}

# An extended capability's name out of its table: the program needs none of
# them and runs as with the whole entry.
damaged name
E2E_SETUP="export TERMINFO='$w/name'"
e2e_start xterm-256color
e2e_to title
e2e_keys C-c
e2e_expect_end 130 "name: Ctrl+C at the title"
e2e_stop
E2E_SETUP=""

# The others end at once, with one line, the modes as they were.
no_memory="dozovu: nedostatek pameti."
damaged_line="dozovu: popis terminalu TERM=xterm-256color (terminfo) je poskozeny."
# name # stderr
cases=(
  "colors#$no_memory"
  "string#$damaged_line"
)
for c in "${cases[@]}"; do
  IFS='#' read -r name _ <<<"$c"
  damaged "$name"
  # A sanitizer's allocator would abort where glibc's gives curses a null.
  e2e_add_run "$name" "env TERM=xterm-256color TERMINFO='$w/$name' \
    ASAN_OPTIONS='${ASAN_OPTIONS:+$ASAN_OPTIONS:}allocator_may_return_null=1' '$DOZOVU_BIN'"
done
e2e_start_runs
for c in "${cases[@]}"; do
  IFS='#' read -r name message <<<"$c"
  e2e_expect_run "$name" 1 "$message"
done
e2e_check_tty_restored
e2e_expect_normal_screen
echo "damaged entries: name runs, colors and string end with one line, modes restored"
