#pragma once
// The program's helpers: executables of their own (the class server, the
// report) that link what the test itself must not pay for at start.
#include <string>

namespace dozovu::app {

// The folder of the running program (from /proc/self/exe); empty when it
// cannot be read.
std::string selfFolder();

// Where helper `name` is, relative to the running program: beside it (the
// build tree), else PREFIX/libexec/dozovu/ for a program in PREFIX/bin or
// PREFIX/games. Never through PATH. Empty when it is in neither place.
std::string findHelper(const char* name);

// Replaces this process with helper `name`, giving it `argv` (argv[0]
// becomes the helper's path). Returns only when that fails, with a line on
// stderr; the status to exit with.
int execHelper(const char* name, char** argv);

}  // namespace dozovu::app
