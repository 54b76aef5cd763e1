/*
 * Turns one report request into a view on standard output, a workbook, a sheet or a merged record,
 * and into an exit status. runReport() first puts the standard descriptors in order, then hands
 * over to followRecords() or to reportOn(), which checks the request and turns exceptions into
 * messages. Report::run() opens the inputs and branches to the merge, the workbook, one run or
 * every run. An input that cannot be opened does not stop the others: failed_ keeps note of it and
 * turns the status of the views into a failure.
 */
#include "report/report.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <stdexcept>

#include "record/record_text.h"
#include "report/answer_csv.h"
#include "report/item_statistics.h"
#include "report/live_view.h"
#include "report/norms.h"
#include "report/record_merge.h"
#include "report/record_reader.h"
#include "report/report_pass.h"
#include "report/report_text.h"
#include "report/report_views.h"
#include "report/report_workbook.h"
#include "report/result_sheet.h"
#include "report/run_choice.h"
#include "report/table_zone.h"
#include "report/view_choice.h"

namespace dozovu::report {
namespace {

class Report {
 public:
  Report(const ReportRequest& request, std::FILE* out, Messages& msg)
      : request_(request), out_(out), msg_(msg) {}

  int run() {
    for (const std::string& name : request_.files) {
      std::string why;
      std::unique_ptr<InputFile> in = InputFile::open(name, why);
      if (!in) {
        std::string shown =
            name == "-" ? "standardni vstup" : "zaznam '" + record::printable(name) + "'";
        shown += " nelze cist: ";
        msg_.say(shown.append(why).append("."));
        failed_ = true;
        continue;
      }
      inputs_.push_back(std::move(in));
    }
    if (inputs_.empty()) return kReportFailed;
    // The merge is told of inputs that failed to open through failed_, and its status is returned
    // as it is, without the override at the end.
    if (request_.merge) {
      int status = writeMergedRecord(request_, inputs_, msg_, failed_);
      msg_.finish();
      return status;
    }
    if (!request_.norms.empty()) {
      norms_ = readNorms(request_.norms, msg_);
      if (!norms_) failed_ = true;
    }
    // Only --run by a candidate id may read its inputs twice.
    for (auto& in : inputs_) {
      std::string why;
      if (request_.run && !in->makeRereadable(why)) {
        msg_.say(in->shown() + " nelze cist: " + why + ".");
        return kReportFailed;
      }
    }
    int status = kReportOk;
    if (request_.xlsx) {
      ViewChoice view(request_, norms());
      status = writeWorkbook(*request_.xlsx, request_.run, inputs_, msg_, failed_, view);
    } else if (request_.run) {
      status = oneRun();
    } else {
      status = everyRun();
    }
    msg_.finish();
    out_.finish();
    return failed_ ? kReportFailed : status;
  }

 private:
  // Null both when no norms were asked for and when they could not be read; the views then go
  // without them.
  const Norms* norms() const { return norms_ ? &*norms_ : nullptr; }

  // Every view but --run, from one pass.
  int everyRun() {
    RunStore store;
    RecordReader reader(inputs_, store, msg_);
    ViewChoice view(request_, norms());
    // The answers go out as their runs' start lines are read, or with
    // --first (known only after the pass) from the spill.
    const bool streamed = view.knownAtStart();
    // The answers as CSV go out as they come (the header before the first);
    // as text they wait for the widths of every run's columns.
    std::optional<CsvWriter> csv;
    TableRows<AnswerRow> answerCsv(answerTable(), kInCsv);
    std::unique_ptr<AnswerCsv> threadedCsv;  // for a large record
    AnswerSpill spill;
    EveryRun::Row row;
    // Answer rows take one of three ways: formatted on threads, written directly as they come, or
    // kept in the spill until the pass is over. Threads need CSV, a choice known from the start,
    // inputs worth it and an output that is not a terminal.
    if (request_.answers && request_.csv && streamed && worthThreads(inputs_) && !out_.terminal()) {
      // Half of threadsHere(), but at least one: 8 gives 4, while 1 would give 0 and is lifted to
      // 1.
      threadedCsv = std::make_unique<AnswerCsv>(out_, std::max(1U, BatchParser::threadsHere() / 2));
      row = [&](const RunSummary& run, const RecordLine& line) {
        if (view.keepsStart(store, run)) threadedCsv->row(run, line);
      };
    } else if (request_.answers && request_.csv && streamed) {
      row = [&](const RunSummary& run, const RecordLine& line) {
        if (!view.keepsStart(store, run)) return;
        if (!csv) csv.emplace(out_, answerCsv.columns());
        csv->row(answerCsv.cells({run, line}));
      };
    } else if (request_.answers) {
      row = [&](const RunSummary& run, const RecordLine& line) { spill.add(run, line); };
    }
    EveryRun sink(store, row, request_.items);
    // After a pass that broke off, the view is still made from what was read; the exit status
    // carries the failure.
    if (!reader.pass(sink, true)) failed_ = true;
    sink.finish();
    store.settle();
    sayAfterPass(msg_, reader, allRuns(store));
    std::vector<const RunSummary*> runs = view.choose(store);
    if (!sayIfNothingRead(msg_, reader)) return kReportFailed;
    if (request_.sheet)
      return writeSheet(*request_.sheet, classSheetHtml(store, runs, view), inputs_, msg_);
    // A view for people says first what it shows of the records.
    if (!request_.csv) out_.write(view.header());
    if (request_.answers) {
      if (threadedCsv) {
        threadedCsv->finish();
      } else if (request_.csv && streamed) {
        // No row was kept during the pass: the header still goes out, so the result is a table
        // without rows rather than no output at all.
        if (!csv) csv.emplace(out_, answerCsv.columns());
      } else if (request_.csv) {
        CsvWriter all(out_, answerCsv.columns());
        // The spill also holds lines of runs left out of the view, since every line was added
        // before the choice was known; they are dropped here.
        spill.replay(store, [&](const RunSummary& run, const RecordLine& line) {
          if (!run.outOfView) all.row(answerCsv.cells({run, line}));
        });
      } else {
        AnswerText text(out_, runs);
        spill.replay(store, [&](const RunSummary& run, const RecordLine& line) {
          if (!run.outOfView) text.row(run, line);
        });
      }
    } else if (request_.items) {
      ItemStatistics stats;
      stats.choose(store);
      sink.addTimes(stats);
      printFigures(stats.figures(store));
    } else if (request_.groups) {
      groups(runs);
    } else if (request_.csv) {
      TableRows<RunRow> rows(runTable(), kInCsv | (norms() ? kWithNorms : 0));
      CsvWriter table(out_, rows.columns());
      for (const RunSummary* run : runs) table.row(rows.cells({store, *run}));
    } else {
      auto shown = static_cast<std::uint8_t>((norms() != nullptr ? kWithNorms : 0) |
                                             (view.anyTakes() ? kWithTakes : 0));
      printRunTable(runs, out_, false, shown);
    }
    return kReportOk;
  }

  // As CSV, each run gives eight rows, g from 1 to 8, so 3 runs make 24 rows under the header.
  void groups(const std::vector<const RunSummary*>& runs) {
    if (!request_.csv) {
      printGroupTable(runs, out_);
      return;
    }
    TableRows<GroupRow> rows(groupTable(), kInCsv);
    CsvWriter csv(out_, rows.columns());
    for (const RunSummary* run : runs) {
      for (int g = 1; g <= 8; ++g) csv.row(rows.cells({*run, g}));
    }
  }

  void printFigures(const Statistics& s) {
    if (!request_.csv) {
      printStatistics(s, out_);
      return;
    }
    CsvWriter csv(out_, statisticsColumns());
    for (const auto& row : statisticsRows(s)) csv.row(row);
  }

  int oneRun() {
    ChosenRun chosen;
    if (!chooseRun(inputs_, *request_.run, msg_, chosen, failed_)) return kReportFailed;
    const RunSummary& run = *chosen.run;
    if (request_.sheet) {
      if (run.rehearsal) {
        msg_.say("beh " + runShown(run.id) +
                 " je zkouska (--rehearsal): list vysledku se pro nej nedela.");
        return kReportFailed;
      }
      return writeSheet(*request_.sheet, runSheetHtml(*chosen.store, run, norms()), inputs_, msg_);
    }
    if (request_.groups) {
      if (request_.csv) {
        TableRows<GroupRow> rows(groupTable(), kInCsv);
        CsvWriter csv(out_, rows.columns());
        for (int g = 1; g <= 8; ++g) csv.row(rows.cells({run, g}));
      } else {
        printGroupTable({&run}, out_);
      }
    } else if (request_.csv) {
      TableRows<AnswerRow> rows(answerTable(), kInCsv);
      CsvWriter csv(out_, rows.columns());
      for (const RecordLine& line : chosen.lines.items) csv.row(rows.cells({run, line}));
    } else {
      printRun(*chosen.store, run, chosen.lines, out_, normLines(run));
    }
    return kReportOk;
  }

  // The one run's norms, for people.
  std::string normLines(const RunSummary& run) const {
    if (!norms_) return "";
    std::string out;
    // A run without figures still gets the header text of the norms.
    if (std::optional<NormFigures> f = norms_->ofRun(run)) {
      out = "Normy: PR " + fixedText(f->pr, 1);
      // T is read on the strength of z alone, so ofRun() must set the two together.
      if (f->z) out += ", z " + fixedText(*f->z, 2) + ", T " + fixedText(*f->t, 1);
      out += ", stanin " + integerText(f->stanine) + "\n";
    }
    return out + norms_->headerText() + "\n";
  }

  const ReportRequest& request_;
  Output out_;
  Messages& msg_;
  std::vector<std::unique_ptr<InputFile>> inputs_;
  std::optional<Norms> norms_;
  bool failed_ = false;
};

}  // namespace

namespace {

// A closed standard descriptor would be handed to the next file opened:
// the report would go into a temporary copy, or its messages into one.
bool closed(std::FILE* f) {
  // F_GETFD changes nothing and fails on a descriptor that is not open. A stream without a
  // descriptor (fd below 0) does not count as closed.
  int fd = fileno(f);
  return fd >= 0 && ::fcntl(fd, F_GETFD) < 0;
}
void toDevNull(int fd) {
  int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  // open() takes the lowest free number, which may be fd itself: with 0 and 1 open and 2 closed it
  // returns 2, which is already in place, and closing it would undo the work.
  if (null >= 0 && null != fd) {
    ::dup2(null, fd);
    ::close(null);
  }
}

// While a workbook is written: the workbook library prints lines of its own
// (English, "[ERROR] ...") on standard error, beside the one line the report
// says. Its descriptor goes to /dev/null, and the report's messages to a
// copy of it.
class QuietLibrary {
 public:
  // Points the caller's err at the private copy, so a Messages has to be made after this object:
  // one made before, on standard error, would write to /dev/null.
  explicit QuietLibrary(std::FILE*& err) {
    // Text still buffered must leave before the descriptor under it changes.
    std::fflush(stderr);
    if (fileno(err) == STDERR_FILENO) {
      // The lowest free number from 3 up, so the copy never takes the place of a closed standard
      // descriptor.
      int copy = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
      ours_ = copy >= 0 ? ::fdopen(copy, "w") : nullptr;
      if (ours_ == nullptr) {
        if (copy >= 0) ::close(copy);
        return;  // better its lines than none of ours
      }
      std::setvbuf(ours_, nullptr, _IONBF, 0);
      err = ours_;
    }
    // Without a saved descriptor there would be no way back, so the redirection is then left out.
    saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (saved_ >= 0) toDevNull(STDERR_FILENO);
  }
  // Standard error comes back first, then the private copy is closed; the err it was lent to must
  // not be used after that.
  ~QuietLibrary() {
    if (saved_ >= 0) {
      ::dup2(saved_, STDERR_FILENO);
      ::close(saved_);
    }
    if (ours_ != nullptr) std::fclose(ours_);
  }
  QuietLibrary(const QuietLibrary&) = delete;
  QuietLibrary& operator=(const QuietLibrary&) = delete;

 private:
  std::FILE* ours_ = nullptr;
  int saved_ = -1;
};

int reportOn(const ReportRequest& request, std::FILE* out, std::FILE* err);

}  // namespace

int runReport(const ReportRequest& request, std::FILE* out, std::FILE* err) {
  if (closed(err)) toDevNull(fileno(err));
  setTableZone(request.utc);
  if (request.follow) {
    // A request with a problem goes to reportOn(), which has the message and the status for it.
    if (!reportRequestProblem(request).empty()) return reportOn(request, out, err);
    return followRecords(request, out, err);
  }
  if (!request.xlsx) return reportOn(request, out, err);
  // A workbook writes nothing on standard output: a closed one is no fault.
  if (closed(out)) toDevNull(fileno(out));
  // Must live until reportOn() returns, since the messages go through its copy. err is this
  // function's own parameter, so the caller's pointer stays as it was.
  QuietLibrary quiet(err);
  return reportOn(request, out, err);
}

namespace {

int reportOn(const ReportRequest& request, std::FILE* out, std::FILE* err) {
  Messages msg(err);
  if (closed(out)) {
    msg.say("vystup nelze zapsat: standardni vystup je zavreny.");
    return kReportFailed;
  }
  std::string problem = reportRequestProblem(request);
  if (!problem.empty()) {
    msg.say(problem + ".");
    return kReportUsage;
  }
  if (closed(stdin) &&
      std::find(request.files.begin(), request.files.end(), "-") != request.files.end()) {
    msg.say("standardni vstup nelze cist: je zavreny.");
    return kReportFailed;
  }
  // By the time a handler runs, the Report and the inputs it owns are gone; msg was made outside
  // the try and still works. bad_alloc is itself a std::exception, so its handler has to stand
  // before the general one.
  try {
    Report report(request, out, msg);
    return report.run();
  } catch (const OutputFailed& f) {
    msg.say(std::string("vystup nelze zapsat: ") + std::strerror(f.error) + ".");
  } catch (const SpillFailed& f) {
    msg.say(f.why + ".");
  } catch (const std::bad_alloc&) {
    msg.say("na prehled neni dost pameti.");
  } catch (const std::exception& e) {
    msg.say(std::string("vnitrni chyba prehledu: ") + record::printable(e.what()) + ".");
  }
  // An exception can skip the finish() in run(), so the count of damaged lines not named and the
  // clearing of the progress line are seen to here.
  msg.finish();
  return kReportFailed;
}

}  // namespace

}  // namespace dozovu::report
