#pragma once
// A candidate's id as whoever gives the test types it (on the command line,
// or in the browser's address): what it may be.
#include <string>
#include <string_view>

namespace dozovu::record {

// Why `id` cannot be a candidate's id, as one clause in Czech; empty when it
// can. An id is UTF-8, 1 to 64 characters, without control characters; it
// may not begin with "=", "+", "-" or "@" nor hold characters that turn the
// direction of text, so that no spreadsheet or terminal reads more into it;
// nor begin or end with a blank, nor hold a character that shows nothing
// or a blank other than the space, so that two ids never look the same.
std::string candidateProblem(std::string_view id);

}  // namespace dozovu::record
