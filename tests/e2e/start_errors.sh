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
for c in "${cases[@]}"; do
  IFS='#' read -r name envarg pre post _ <<<"$c"
  pipe=""
  if [ "$post" = PIPE ]; then post=""; pipe="| cat >'$w/$name.out'"; fi
  e2e_add_run "$name" "$pre env $envarg '$DOZOVU_BIN' $post" "$pipe"
done
e2e_start_runs

timings=()
for c in "${cases[@]}"; do
  IFS='#' read -r name _ _ _ message <<<"$c"
  e2e_expect_run "$name" 1 "$message"
  [ "$(wc -l <"$w/$name.err")" = 1 ] || e2e_fail "$name: stderr is not one line"
  timings+=("$name ${E2E_RUN_MS}ms")
done
for out in stdout-file stdout-pipe; do
  [ -e "$w/$out.out" ] || e2e_fail "$out: the output was not set up"
  [ ! -s "$w/$out.out" ] || e2e_fail "$out: something on stdout: $(cat -v "$w/$out.out")"
done
e2e_expect_terminal_untouched
echo "start errors: ${timings[*]}"
