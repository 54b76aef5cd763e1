#pragma once
// --xlsx: the workbook of a report (its runs, their answers, the item
// statistics), for every run in one pass or for the run --run names. It is
// written to a temporary file beside the one asked for and takes its name
// only when whole.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "report/record_reader.h"
#include "report/view_choice.h"

namespace dozovu::report {

// The workbook at `path`; the exit status. `failed` is set when an input
// could not be read to its end. `view`: the runs it holds (the filters)
// and the norms; what it says of them goes on a sheet of its own, "notes",
// after the others.
int writeWorkbook(const std::string& path, const std::optional<std::string>& run,
                  std::vector<std::unique_ptr<InputFile>>& inputs, Messages& msg, bool& failed,
                  ViewChoice& view);

}  // namespace dozovu::report
