/*
 * Writes a report as a workbook with the sheets runs, answers and items, and notes when the view
 * has something to say. writeWorkbook() checks the target path, fills a temporary file beside it
 * through oneRun() or everyRun(), and renames it over the target only after everything is written
 * and closed. Both fillers return an exit status, while failures to write come up as exceptions
 * and are turned into messages in writeWorkbook(). `failed` travels separately, so an input
 * problem can be reported even when a workbook is made.
 */
#include "report/report_workbook.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "record/record_text.h"
#include "report/item_statistics.h"
#include "report/report.h"
#include "report/report_pass.h"
#include "report/report_text.h"
#include "report/report_views.h"
#include "report/run_choice.h"
#include "report/xlsx_workbook.h"

namespace dozovu::report {
namespace {

// Sheets named `name`, `name (2)`, ... enough for `rows` rows.
std::vector<Workbook::Sheet*> sheets(Workbook& book, const std::string& name,
                                     const std::vector<Column>& columns, std::uint64_t rows) {
  // One row of each sheet is taken by the header, so this divides by kSheetRows - 1 and rounds up.
  // If kSheetRows were 11, 25 rows would give (25 + 9) / 10 = 3 sheets. No rows still give one
  // sheet, with its header.
  std::uint64_t count = std::max<std::uint64_t>(1, (rows + kSheetRows - 2) / (kSheetRows - 1));
  std::vector<Workbook::Sheet*> out;
  for (std::uint64_t i = 0; i < count; ++i) {
    std::string n =
        i == 0 ? name : name + " (" + integerText(static_cast<std::int64_t>(i + 1)) + ")";
    out.push_back(&book.addSheet(n, columns));
  }
  return out;
}

// Row `index` (from 0) of a series of sheets.
void rowOf(Workbook& book, const std::vector<Workbook::Sheet*>& series, std::uint64_t index,
           const std::vector<Cell>& cells) {
  // Uses the same divisor as sheets(): with 10 data rows to a sheet, index 9 goes to the first and
  // index 10 to the second. at() throws if more rows come than the series was sized for.
  book.row(*series.at(index / (kSheetRows - 1)), cells);
}

int normColumns(const ViewChoice& view) {
  return view.norms() != nullptr ? kWithNorms : 0;
}

// What the view says of the runs it holds, on a sheet of its own.
void notes(Workbook& book, const ViewChoice& view) {
  std::vector<std::string> lines = view.headerLines();
  if (lines.empty()) return;
  Workbook::Sheet& sheet = book.addSheet("notes", {{"note", 120}});
  for (const std::string& line : lines) book.row(sheet, {textCell(line)});
}

// Every run, in one pass: the answers wait in a temporary file until the
// runs' sheets are written, whose number only the whole pass tells.
int everyRun(Workbook& book, std::vector<std::unique_ptr<InputFile>>& inputs, Messages& msg,
             bool& failed, ViewChoice& view) {
  RunStore store;
  RecordReader reader(inputs, store, msg);
  AnswerSpill spill;
  EveryRun sink(
      store, [&](const RunSummary& run, const RecordLine& line) { spill.add(run, line); }, true);
  // A failed pass is only noted; what was read is still written.
  if (!reader.pass(sink, true)) failed = true;
  sink.finish();
  // The runs are settled before the view chooses among them, and the choice comes before any sheet
  // is made, because it decides how many rows there are.
  store.settle();
  sayAfterPass(msg, reader, allRuns(store));
  std::vector<const RunSummary*> runs = view.choose(store);
  if (!sayIfNothingRead(msg, reader)) return kReportFailed;
  // The answers of the runs in view: their count sizes the sheets.
  std::uint64_t answers = 0;
  for (const RunSummary* run : runs) answers += run->itemLines;
  TableRows<RunRow> runRows(runTable(), kInBook | normColumns(view));
  TableRows<AnswerRow> answerRows(answerTable(), kInBook);
  auto runSheets = sheets(book, "runs", runRows.columns(), runs.size());
  auto answerSheets = sheets(book, "answers", answerRows.columns(), answers);
  Workbook::Sheet& itemSheet = book.addSheet("items", statisticsColumns());
  notes(book, view);
  std::uint64_t n = 0;
  for (const RunSummary* run : runs) rowOf(book, runSheets, n++, runRows.cells({store, *run}));
  std::uint64_t row = 0;
  spill.replay(store, [&](const RunSummary& run, const RecordLine& line) {
    // The replay also brings answers of runs outside the view. `row` moves on only for those
    // written, which keeps it within the count the sheets were sized by.
    if (!run.outOfView) rowOf(book, answerSheets, row++, answerRows.cells({run, line}));
  });
  ItemStatistics stats;
  // The runs are chosen first, then the times collected by the pass are added, and only then are
  // the figures taken.
  stats.choose(store);
  sink.addTimes(stats);
  for (const auto& r : statisticsRows(stats.figures(store))) book.row(itemSheet, r);
  return kReportOk;
}

int oneRun(Workbook& book, const std::string& arg, std::vector<std::unique_ptr<InputFile>>& inputs,
           Messages& msg, bool& failed, const ViewChoice& view) {
  ChosenRun chosen;
  // The answers of a single run are held in memory with it, so neither a temporary file nor a
  // series of sheets is needed.
  if (!chooseRun(inputs, arg, msg, chosen, failed)) return kReportFailed;
  const RunSummary& run = *chosen.run;
  TableRows<RunRow> runRows(runTable(), kInBook | normColumns(view));
  TableRows<AnswerRow> answerRows(answerTable(), kInBook);
  Workbook::Sheet& runs = book.addSheet("runs", runRows.columns());
  Workbook::Sheet& answers = book.addSheet("answers", answerRows.columns());
  Workbook::Sheet& itemSheet = book.addSheet("items", statisticsColumns());
  notes(book, view);
  // view.choose() is not called on this path, so the norms are attached by hand, before the row's
  // cells are made. `run` refers to the same object and sees the change.
  chosen.run->norms = view.norms();
  book.row(runs, runRows.cells({*chosen.store, run}));
  for (const RecordLine& line : chosen.lines.items)
    book.row(answers, answerRows.cells({run, line}));
  ItemStatistics stats;
  stats.choose(*chosen.store, &run);
  // A run left out of the statistics must not add its times to them either.
  if (run.inStatistics) {
    for (const RecordLine& line : chosen.lines.items) stats.addSeconds(line.item, line.seconds);
  }
  for (const auto& r : statisticsRows(stats.figures(*chosen.store))) book.row(itemSheet, r);
  return kReportOk;
}

}  // namespace

int writeWorkbook(const std::string& path, const std::optional<std::string>& run,
                  std::vector<std::unique_ptr<InputFile>>& inputs, Messages& msg, bool& failed,
                  ViewChoice& view) {
  std::string shown = "'" + record::printable(path) + "'";
  struct stat st {};
  // When stat fails, as for a path that does not exist yet, there is nothing to compare and the
  // checks are skipped.
  if (::stat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) {
      msg.say("sesit " + shown + " neni obycejny soubor.");
      return kReportUsage;
    }
    for (const auto& in : inputs) {
      // Device and inode together identify a file, so an input is recognised under another name or
      // through a link too; the rename would otherwise replace a record with the workbook.
      if (in->device() == st.st_dev && in->inode() == st.st_ino) {
        msg.say("sesit " + shown + " je jeden ze zaznamu, ktere se ctou.");
        return kReportUsage;
      }
    }
  }
  // The temporary file lies in the target's own directory, so the rename stays within one file
  // system.
  std::string temp = path + ".XXXXXX";
  // mkstemp puts the real name in place of the X's in `temp` and creates the file; only the name
  // is used further on.
  int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    msg.say("sesit " + shown + " nelze zalozit: " + std::strerror(errno) + ".");
    return kReportFailed;
  }
  ::close(fd);
  // Removes the temporary file on every return until `keep` is set. The workbook is declared later
  // and so is destroyed first, before the file is unlinked.
  struct Unlink {
    std::string path;
    bool keep = false;
    ~Unlink() {
      if (!keep) ::unlink(path.c_str());
    }
  } cleanup{temp};
  std::string why;
  std::unique_ptr<Workbook> book = Workbook::open(temp, why);
  if (!book) {
    msg.say("sesit " + shown + " nelze zapsat: " + why + ".");
    return kReportFailed;
  }
  int status = kReportOk;
  try {
    status = run ? oneRun(*book, *run, inputs, msg, failed, view)
                 : everyRun(*book, inputs, msg, failed, view);
  } catch (const WorkbookFailed& f) {
    msg.say("sesit " + shown + " nelze zapsat: " + record::printable(f.why) + ".");
    return kReportFailed;
  } catch (const SpillFailed& f) {
    msg.say("sesit " + shown + " nelze zapsat: " + f.why + ".");
    return kReportFailed;
  }
  // Leaving here skips the rename, so a workbook already at the path stays as it was.
  if (status != kReportOk) return status;
  // Closing can still fail, so it has to succeed before the file may take the target's name.
  if (!book->close(why)) {
    msg.say("sesit " + shown + " nelze zapsat: " + record::printable(why) + ".");
    return kReportFailed;
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    msg.say("sesit " + shown + " nelze zapsat: " + std::strerror(errno) + ".");
    return kReportFailed;
  }
  // After the rename the temporary name is gone, and there is nothing left to remove.
  cleanup.keep = true;
  return kReportOk;
}

}  // namespace dozovu::report
