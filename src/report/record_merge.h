#pragma once
// --merge OUT: the records given, written as one clean record. Every line
// of every run once (a repeat by its run and seq, or in format 1 an equal
// line, is left out), byte for byte as it was read, followed by a newline;
// runs in the order of their start (runs without a start line last, as
// they first appeared), each run's lines in seq order (format 1: as read).
// Damaged lines (torn, unreadable, too long) are left out and named on
// standard error; a run that lost one and is not whole by its numbering
// gets a `lost` line after its lines, so that the merged record still
// holds it incomplete. --erase ID leaves out every line of the runs whose
// start line names candidate ID.
//
// Every input is read whole before OUT is touched; OUT is written beside
// itself and renamed into place. An input or an OUT that another process
// is writing (its lock held, or open for writing where the kernel can tell)
// is refused: its later lines would be missing, or lost with the file.
// Memory: 20 bytes for each line kept (twice as many while the list grows);
// the lines' bytes stay in the inputs (standard input is copied to a temporary file first).
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/record_reader.h"
#include "report/report_request.h"

namespace dozovu::report {

// The merge; the exit status. `failed`: an input could not be opened.
int writeMergedRecord(const ReportRequest& request, std::vector<std::unique_ptr<InputFile>>& inputs,
                      Messages& msg, bool failed);

// The line written after the lines of a run that lost a damaged one; none
// for an id JSON cannot hold (not UTF-8).
std::optional<std::string> lostLine(std::string_view run);

}  // namespace dozovu::report
