#pragma once
// Range errors. An operation given an argument outside its range throws
// RangeError; the run catches it and performs the console's error stop
// ("Error 5 at pgm-ctr: N"). N identifies the call site that passed the bad
// argument: callSiteNumber() = file number * 10000 + source line, with the
// file numbers listed in error_stop.cpp (0 for a file not listed there, such
// as a test).

#include <span>
#include <string_view>

namespace dozovu {

// Where a call came from: range-checked operations take `CallSite where =
// CallSite::here()` as their last parameter, which names their caller.
struct CallSite {
  const char* file;
  int line;
  static constexpr CallSite here(const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    return CallSite{file, line};
  }
};

struct RangeError {
  int site;
};

int callSiteNumber(const CallSite& where);

// The numbered source files, by path from the project root: entry i has the
// number i + 1; an empty entry is a number no longer in use.
std::span<const std::string_view> numberedFiles();

[[noreturn]] void throwRangeError(const CallSite& where);

}  // namespace dozovu
