#pragma once
// The tables of a report: each as text for people (Czech labels), as CSV and
// as a workbook sheet (the same columns, typed). The columns are described
// in both manual pages.
#include <optional>
#include <string>
#include <vector>

#include "report/item_statistics.h"
#include "report/record_line.h"
#include "report/report_output.h"
#include "report/run_store.h"

namespace dozovu::report {

// How the run ended, for people: the ending's label, "neskoncil" without an
// end line, "zaznam neuplny" for a run the record does not hold whole.
std::string endLabel(const RunSummary& run);
// When the run started, for people: its local time (format 2), else UTC.
std::string startText(const RunSummary& run);
// An answer for people: picks as "2 RYCHLY" (" + " between two), a typed
// answer in quotes.
std::string answerText(const RecordLine& item);

// The runs, one row each.
std::vector<Column> runColumns(bool workbook);
std::vector<Cell> runCells(const RunStore& store, const RunSummary& run, bool workbook);
void printRunTable(const std::vector<const RunSummary*>& runs, Output& out);

// Every answer of every run, one row per run and item, in the record's
// order. The text form is printed as the rows come: the widths of its run
// columns are known from the first pass.
std::vector<Column> answerColumns(bool workbook);
std::vector<Cell> answerCells(const RunSummary& run, const RecordLine& item, bool workbook);
class AnswerText {
 public:
  AnswerText(Output& out, const std::vector<const RunSummary*>& runs);
  void row(const RunSummary& run, const RecordLine& item);

 private:
  std::string padded(const std::string& text, std::size_t width, bool right) const;
  Output& out_;
  std::size_t candidateWidth_ = 7;
  std::size_t startWidth_ = 7;
};

// The groups of each run: right answers and items answered.
std::vector<Column> groupColumns();
std::vector<Cell> groupCells(const RunSummary& run, int group);
void printGroupTable(const std::vector<const RunSummary*>& runs, Output& out);

// One run in full, for people: how it went, its items with the right
// answers, its pauses and its groups.
struct RunLines {
  std::vector<RecordLine> items;
  std::vector<RecordLine> pauses;
  std::optional<double> countdownAt;
};
void printRun(const RunStore& store, const RunSummary& run, const RunLines& lines, Output& out);

// The item statistics.
std::vector<Column> statisticsColumns();
std::vector<std::vector<Cell>> statisticsRows(const Statistics& s);
void printStatistics(const Statistics& s, Output& out);

}  // namespace dozovu::report
