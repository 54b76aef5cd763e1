#pragma once
// The program's helpers (dozovu-report, ...): executables of their own, so
// that the test's program neither links nor loads what only they need. A
// helper is looked for beside the running program, then in
// ../libexec/dozovu/ from it (where a package installs it); never through
// PATH, so that no other program of that name can stand in for it.
namespace dozovu::app {

// Replaces this process with helper `name`, handing it argv[1..] (argv[0]
// becomes the helper's path). Returns only when that fails: the reason said
// on stderr, and the exit status to end with (1).
int execHelper(const char* name, char** argv);

}  // namespace dozovu::app
