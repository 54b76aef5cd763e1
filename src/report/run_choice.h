#pragma once
// --run: the one run a prefix of its id or a candidate id names, read whole
// with its lines as they come. A candidate id takes a second pass: its run
// is known only from the start line.
#include <memory>
#include <string>
#include <vector>

#include "report/record_reader.h"
#include "report/report_views.h"

namespace dozovu::report {

struct ChosenRun {
  std::unique_ptr<RunStore> store;  // that run alone read whole
  RunSummary* run = nullptr;
  RunLines lines;
};

// The run `arg` names; false, said, when no run or more than one fits.
// `failed` is set when an input could not be read to its end.
bool chooseRun(std::vector<std::unique_ptr<InputFile>>& inputs, const std::string& arg,
               Messages& msg, ChosenRun& chosen, bool& failed);

}  // namespace dozovu::report
