#pragma once
// Key scripts for whole runs on the headless backend, shared by the tests,
// the benchmarks and the fuzz targets.
#include <vector>

#include "console/headless_platform.h"
#include "items/item.h"

namespace dozovu::testkit {

// Title, menu entry 1, instructions: the run then waits in item 1.
void scriptToFirstItem(HeadlessPlatform& p);
// Keys that pick entry n whatever entry the list opens on.
std::vector<Key> pickKeys(int n);
void pick(HeadlessPlatform& p, int n);
// The keys of a right answer to item n (1..80).
std::vector<Key> rightKeys(int n);
// The keys of a right answer to item n (1..80).
void answerRight(HeadlessPlatform& p, int n);
// scriptToFirstItem, then items 1 .. n-1 answered right.
void scriptRightUpTo(HeadlessPlatform& p, int n);

}  // namespace dozovu::testkit
