#!/usr/bin/env bash
# Without a usable terminal the program prints one line on stderr, exits 1
# within a second and leaves the terminal alone: no mode changed, nothing
# written to it, no alternate screen, the cursor as it was.
source "$(dirname "$0")/lib.sh"
e2e_need_tmux

w="$E2E_WORK"
bad_term="$(printf 'bad\033[31mname')"   # a control sequence must not reach the message raw
long_term="$(printf 'x%.0s' $(seq 10240))"
no_fds="dozovu: nelze otevrit dalsi soubor, otevrenych souboru je prilis mnoho."
# name # env arguments # before the program # after it (redirections; PIPE: into cat) # stderr
cases=(
  "no-stdin#TERM=xterm-256color##</dev/null#dozovu: standardni vstup neni terminal."
  "stdin-pipe#TERM=xterm-256color#true |##dozovu: standardni vstup neni terminal."
  "stdout-file#TERM=xterm-256color##>'$w/stdout-file.out'#dozovu: standardni vystup neni terminal."
  "stdout-pipe#TERM=xterm-256color##PIPE#dozovu: standardni vystup neni terminal."
  "unset#-u TERM###dozovu: promenna TERM neni nastavena."
  "empty#TERM=###dozovu: promenna TERM neni nastavena."
  "unknown#TERM=unknown-xyz###dozovu: terminal TERM=unknown-xyz neznam."
  "control#TERM='$bad_term'###dozovu: terminal TERM=bad?[31mname neznam."
  "dumb#TERM=dumb###dozovu: terminal TERM=dumb neumi ovladat obrazovku."
  "long#TERM=$long_term###dozovu: nazev terminalu v promenne TERM je prilis dlouhy."
  "fds-4#TERM=xterm-256color#prlimit --nofile=4 ##$no_fds"
  "fds-5#TERM=xterm-256color#prlimit --nofile=5 ##$no_fds"
)
{
  echo "stty -g >'$w/before'"
  for c in "${cases[@]}"; do
    IFS='#' read -r name envarg pre post _ <<<"$c"
    pipe=""
    if [ "$post" = PIPE ]; then post=""; pipe="| cat >'$w/$name.out'"; fi
    echo "s=\$(date +%s%N)"
    echo "{ $pre env $envarg '$DOZOVU_BIN' 2>'$w/$name.err' $post; echo \$? >'$w/$name.rc'; } $pipe"
    echo "e=\$(date +%s%N); echo \$(((e - s) / 1000000)) >'$w/$name.ms'"
  done
  echo "stty -g >'$w/after'"
  echo "echo done >'$w/done'"
  echo "exec cat >/dev/null"
} >"$w/errors.sh"
e2e_start_command "sh '$w/errors.sh'"
e2e_wait_for "the runs to finish" test -s "$w/done"

timings=()
for c in "${cases[@]}"; do
  IFS='#' read -r name _ _ _ message <<<"$c"
  [ "$(cat "$w/$name.err")" = "$message" ] || e2e_fail "$name: stderr was '$(cat -v "$w/$name.err")'"
  [ "$(wc -l <"$w/$name.err")" = 1 ] || e2e_fail "$name: stderr is not one line"
  [ "$(cat "$w/$name.rc")" = 1 ] || e2e_fail "$name: exit status $(cat "$w/$name.rc")"
  ms="$(cat "$w/$name.ms")"
  [ "$ms" -lt 1000 ] || e2e_fail "$name: took $ms ms"
  timings+=("$name ${ms}ms")
done
for out in stdout-file stdout-pipe; do
  [ -e "$w/$out.out" ] || e2e_fail "$out: the output was not set up"
  [ ! -s "$w/$out.out" ] || e2e_fail "$out: something on stdout: $(cat -v "$w/$out.out")"
done
[ "$(cat "$w/before")" = "$(cat "$w/after")" ] || e2e_fail "tty modes changed"
e2e_screen_matches '[^ ]' && e2e_fail "something was written to the terminal"
e2e_expect_normal_screen
echo "start errors: ${timings[*]}"
