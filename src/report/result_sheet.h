#pragma once
// --sheet OUT: a result sheet to print and hand over, one self-contained
// HTML page (its style inline, no script, nothing fetched from anywhere:
// its policy says so to the browser), in Czech without diacritics as the
// program's texts are. With --run, one candidate's run on one A4 page: the
// candidate, the date (in the zone the tables show, named), the test time,
// the pauses, the score and percentage, the band and its rating text, the
// right answers per group, how the run ended and, with norms, where the
// score stands among the reference (PR, T, stanine). Without, the class:
// every run of the view with the same figures (the bands' texts beside
// the table), and the scores' distribution as a small inline SVG chart.
// Rehearsals are never on a sheet.
#include <memory>
#include <string>
#include <vector>

#include "report/norms.h"
#include "report/record_reader.h"
#include "report/run_store.h"
#include "report/view_choice.h"

namespace dozovu::report {

std::string runSheetHtml(const RunStore& store, const RunSummary& run, const Norms* norms);
std::string classSheetHtml(const RunStore& store, const std::vector<const RunSummary*>& runs,
                           const ViewChoice& view);

// The page written to `path` (beside it first, then renamed); the exit
// status, what went wrong said on `msg`.
int writeSheet(const std::string& path, const std::string& html,
               const std::vector<std::unique_ptr<InputFile>>& inputs, Messages& msg);

}  // namespace dozovu::report
