#pragma once
// The tables of a report, each described once (report_tables.h): the runs,
// every answer, the groups of each run, for CSV and a workbook sheet (the
// same typed cells) and as text for people (Czech labels); one run in full
// and the item statistics. The columns are described in both manual pages.
// The views' texts live in report_views.cpp, run_view.cpp (one run) and
// statistics_view.cpp.
#include <optional>
#include <string>
#include <vector>

#include "report/item_statistics.h"
#include "report/record_line.h"
#include "report/report_output.h"
#include "report/report_tables.h"
#include "report/run_store.h"

namespace dozovu::report {

// How the run ended, for people: the ending's label, "neskoncil" without an
// end line, "zaznam neuplny" for a run the record does not hold whole;
// ", nacvik" after it for a rehearsal.
std::string endLabel(const RunSummary& run);
// When the run started, for people: in the table's zone (tableZone()).
std::string startText(const RunSummary& run);
// A time for people, in the table's zone.
std::string zonedText(const Timestamp& t);
// The candidate id, or nothing.
std::string candidateText(const RunSummary& run);
// An answer for people: picks as "2 RYCHLY" (" + " between two), a typed
// answer in quotes.
std::string answerText(const RecordLine& item);

// The runs, one row each; the norms' columns shown when the report is asked
// for norms (kWithNorms), their figures from RunSummary::norms.
struct RunRow {
  const RunStore& store;
  const RunSummary& run;
};
const Table<RunRow>& runTable();
const std::vector<TextColumn<RunSummary>>& runText();
// The table of `runs`; with `wholeIds`, each run's whole id (to choose by);
// the columns shown only with norms or takes when `shown` has them.
void printRunTable(const std::vector<const RunSummary*>& runs, Output& out, bool wholeIds = false,
                   std::uint8_t shown = 0);

// Every answer of every run, one row per run and item. The text form is
// printed as the rows come: the widths of its run columns are known from
// every run.
struct AnswerRow {
  const RunSummary& run;
  const RecordLine& item;
};
const Table<AnswerRow>& answerTable();
class AnswerText {
 public:
  AnswerText(Output& out, const std::vector<const RunSummary*>& runs);
  void row(const RunSummary& run, const RecordLine& item);

 private:
  void write(const std::vector<std::string>& cells);
  Output& out_;
  std::vector<std::size_t> widths_;
  std::vector<std::string> cells_;
};

// The groups of each run: right answers and items answered.
struct GroupRow {
  const RunSummary& run;
  int group;
};
const Table<GroupRow>& groupTable();
void printGroupTable(const std::vector<const RunSummary*>& runs, Output& out);

// One run in full, for people: how it went, its items with the right
// answers, its pauses and its groups.
struct RunLines {
  std::vector<RecordLine> items;
  std::vector<RecordLine> pauses;
  std::optional<double> countdownAt;
};
// `more`: further lines of how it went (the norms), each with its newline.
void printRun(const RunStore& store, const RunSummary& run, const RunLines& lines, Output& out,
              const std::string& more = {});

// The item statistics: the same rows for CSV and a sheet; for people, the
// test's, the groups' and the items' tables and the scores.
std::vector<Column> statisticsColumns();
std::vector<std::vector<Cell>> statisticsRows(const Statistics& s);
void printStatistics(const Statistics& s, Output& out);

}  // namespace dozovu::report
