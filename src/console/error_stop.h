#pragma once
// Range errors. An operation given an argument outside its range throws
// RangeError; the run catches it and performs the console's error stop
// ("Error 5 at pgm-ctr: N"). N identifies the call site that passed the bad
// argument: callSiteNumber() = file number * 10000 + source line, with the
// file numbers listed in error_stop.cpp (0 for a file not listed there, such
// as a test).
#include <source_location>

namespace dozovu {

struct RangeError {
  int site;
};

int callSiteNumber(const std::source_location& where);

[[noreturn]] void throwRangeError(const std::source_location& where);

}  // namespace dozovu
