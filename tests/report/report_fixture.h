/*
 * Runs the report inside the test's own process and hands back its status and both output texts
 * for comparison. A request goes through runReport into two memory streams, and CSV text can then
 * be split into rows keyed by the header's names. The time zone is state of the whole process, so
 * its setting is tied to the life of an object.
 */
#pragma once
// The whole report run in the test: its status, what it printed and said.
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <map>
#include <string>
#include <vector>

#include "report/report.h"

namespace dozovu::report::fixture {

// TZ set for as long as it lives.
class ZoneForTest {
 public:
  explicit ZoneForTest(const char* tz) {
    const char* was = std::getenv("TZ");
    // The copy is taken before setenv, because that call may change or move the text getenv points
    // to.
    if (was != nullptr) saved_ = was;
    had_ = was != nullptr;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~ZoneForTest() {
    if (had_) {
      setenv("TZ", saved_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  ZoneForTest(const ZoneForTest&) = delete;
  ZoneForTest& operator=(const ZoneForTest&) = delete;

 private:
  std::string saved_;
  bool had_ = false;
};

struct Printed {
  int status = -1;
  std::string out;
  std::string err;
};

inline Printed reportOf(const ReportRequest& request) {
  Printed p;
  char* out = nullptr;
  char* err = nullptr;
  std::size_t outSize = 0;
  std::size_t errSize = 0;
  std::FILE* o = open_memstream(&out, &outSize);
  std::FILE* e = open_memstream(&err, &errSize);
  p.status = runReport(request, o, e);
  // open_memstream brings the pointer and the size up to date at a flush or close, so both are
  // read after fclose. The buffer then belongs to the caller, hence the free below.
  std::fclose(o);
  std::fclose(e);
  p.out.assign(out, outSize);
  p.err.assign(err, errSize);
  std::free(out);
  std::free(err);
  return p;
}

// A CSV (RFC 4180) as rows of named cells.
inline std::vector<std::map<std::string, std::string>> csvRows(const std::string& text) {
  std::vector<std::vector<std::string>> lines(1);
  std::string cell;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        cell += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        cell += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      lines.back().push_back(cell);
      cell.clear();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      lines.back().push_back(cell);
      cell.clear();
      lines.emplace_back();
      ++i;
    } else {
      cell += c;
    }
  }
  // A closing CRLF has opened one more, empty line: a\r\n1\r\n gives three and keeps two.
  if (lines.back().empty()) lines.pop_back();
  std::vector<std::map<std::string, std::string>> rows;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::map<std::string, std::string> row;
    for (std::size_t c = 0; c < lines[0].size(); ++c)
      row[lines[0][c]] = c < lines[i].size() ? lines[i][c] : "<missing>";
    rows.push_back(row);
  }
  return rows;
}

}  // namespace dozovu::report::fixture
