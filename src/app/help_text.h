#pragma once
// What the program prints about its own use: the usage made from the
// option table, the help text around it (keys, exit statuses from
// program_end.h, environment).
#include <string>

namespace dozovu::app {

// The usage of the test and the report on one line ("Pouziti: dozovu
// ... | dozovu --report ..."), printed after a bad option of either.
std::string usageLine();

// All of --help: what the program is, its usage and options, its keys,
// its exit statuses and its environment; plain ASCII, lines under 80.
std::string helpText();

}  // namespace dozovu::app
