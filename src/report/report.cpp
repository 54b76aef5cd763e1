#include "report/report.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <new>
#include <set>
#include <stdexcept>

#include "record/record_text.h"
#include "report/item_statistics.h"
#include "report/record_reader.h"
#include "report/report_text.h"
#include "report/report_views.h"
#include "report/xlsx_workbook.h"

namespace dozovu::report {
namespace {

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The runs of a store in the order they first appeared.
std::vector<const RunSummary*> allRuns(const RunStore& store) {
  std::vector<const RunSummary*> runs;
  for (const RunSummary& r : store.runs()) runs.push_back(&r);
  return runs;
}

// What a first pass found wrong with runs: said once each, after the pass.
void sayAfterPass(Messages& msg, const RecordReader& reader,
                  const std::vector<const RunSummary*>& runs) {
  if (reader.repeats() > 0) {
    msg.say("preskoceno opakovanych radku: " +
            integerText(static_cast<std::int64_t>(reader.repeats())) +
            " (tentyz beh a poradi radku, u formatu 1 shodny radek).");
  }
  for (const RunSummary* run : runs) {
    if (run->gap) {
      msg.say("beh " + runShown(run->id) + ": v cislovani jeho radku chybi " +
              integerText(run->missing) + ", zaznam je neuplny.");
    } else if (!run->hasStart && !run->damaged) {
      msg.say("beh " + runShown(run->id) + ": chybi jeho uvodni radek, zaznam je neuplny.");
    }
  }
}

// The lines of one run, kept as they come (the --run view).
void keepLine(RunLines& lines, const RecordLine& line) {
  switch (line.kind) {
    case Kind::kItem:
      lines.items.push_back(line);
      break;
    case Kind::kPause:
      lines.pauses.push_back(line);
      break;
    case Kind::kCountdown:
      lines.countdownAt = line.at;
      break;
    case Kind::kStart:
    case Kind::kEnd:
      break;
  }
}

// --run, first pass: the runs whose id begins with the argument, and the
// start lines whose candidate is the argument. Only the first such run and
// the one of exactly that id are read (either may be the one asked for);
// the lines of every other run are skipped from their front alone.
class Selecting : public LineSink {
 public:
  static constexpr std::size_t kListed = 10;

  Selecting(RunStore& store, std::string arg) : store_(store), arg_(std::move(arg)) {}

  // A line of a run whose id begins with the argument, or a start line with
  // the argument as its candidate, holds the argument's bytes, unless
  // escaped.
  std::string_view onlyLinesWith() const override { return arg_; }

  bool wants(const RawHead* head, std::string_view text) override {
    if (head == nullptr) return true;
    switch (head->runBegins(arg_)) {
      case RawHead::Match::kUnknown:
        return true;
      case RawHead::Match::kYes: {
        std::optional<std::string_view> id = head->run();
        return !id || note(*id);
      }
      case RawHead::Match::kNo:
        break;
    }
    // A start line of another run matters only for its candidate: escaped
    // (a backslash), or with the argument's bytes in it.
    if (head->kind == record::kind::kStart)
      return text.find('\\') != std::string_view::npos || text.find(arg_) != std::string_view::npos;
    return false;
  }
  bool accepts(const RecordLine& line) override {
    if (startsWith(line.run, arg_)) return note(line.run);
    if (line.kind == Kind::kStart && line.hasCandidate && line.candidate == arg_ &&
        candidates_.count(line.run) == 0) {
      if (candidates_.size() <= kListed) {
        candidates_.emplace(line.run, line.started);
      } else {
        moreCandidates_ = true;
      }
    }
    return false;
  }
  void take(RunSummary& run, const RecordLine& line) override {
    keepLine(lines_[std::string(run.id)], line);
  }
  bool damaged(const std::string& message, const std::vector<std::string_view>& runs) override {
    std::vector<std::string> named;
    for (std::string_view id : runs) {
      if (startsWith(id, arg_) && note(id)) store_.runFor(id).damaged = true;
      named.emplace_back(id);
    }
    if (held_.size() < static_cast<std::size_t>(Messages::kNamedDamaged))
      held_.push_back({message, std::move(named)});
    return false;  // said once the run is known
  }

  // The run asked for, if the prefix names one: the id itself, or the only
  // id that begins with it.
  std::optional<std::string> byPrefix() const {
    if (exact_) return arg_;
    if (prefixed_.size() == 1 && !morePrefixed_) return *prefixed_.begin();
    return std::nullopt;
  }
  std::optional<std::string> byCandidate() const {
    if (candidates_.size() == 1 && !moreCandidates_) return candidates_.begin()->first;
    return std::nullopt;
  }
  // How many runs the argument begins, or is the candidate of: kListed + 1
  // for more than kListed.
  std::size_t prefixedRuns() const { return prefixed_.size() + (morePrefixed_ ? 1 : 0); }
  std::size_t candidateRuns() const { return candidates_.size() + (moreCandidates_ ? 1 : 0); }
  const std::set<std::string>& prefixed() const { return prefixed_; }
  const std::map<std::string, Timestamp>& candidates() const { return candidates_; }
  RunLines& linesOf(const std::string& id) { return lines_[id]; }
  // The messages about damaged lines held back: those naming `id`, or no run.
  void sayHeld(Messages& msg, const std::optional<std::string>& id, bool unnamed) const {
    for (const auto& [text, runs] : held_) {
      bool about =
          runs.empty() ? unnamed : id && std::find(runs.begin(), runs.end(), *id) != runs.end();
      if (about) msg.damaged(text);
    }
  }

 private:
  // A run whose id begins with the argument: whether its lines are read.
  bool note(std::string_view id) {
    if (first_.empty()) first_ = id;
    if (id == arg_) exact_ = true;
    if (prefixed_.count(std::string(id)) == 0) {
      if (prefixed_.size() <= kListed) {
        prefixed_.emplace(id);
      } else {
        morePrefixed_ = true;
      }
    }
    return id == arg_ || id == first_;
  }

  RunStore& store_;
  std::string arg_;
  std::string first_;
  bool exact_ = false;
  std::set<std::string> prefixed_;  // the first few
  bool morePrefixed_ = false;
  std::map<std::string, Timestamp> candidates_;  // the first few
  bool moreCandidates_ = false;
  std::map<std::string, RunLines> lines_;
  std::vector<std::pair<std::string, std::vector<std::string>>> held_;
};

// --run, second pass when the argument was a candidate id: that run alone.
class Collecting : public LineSink {
 public:
  Collecting(RunStore& store, std::string id) : store_(store), id_(std::move(id)) {}
  std::string_view onlyLinesWith() const override { return id_; }
  bool wants(const RawHead* head, std::string_view) override {
    return head == nullptr || head->runIs(id_) != RawHead::Match::kNo;
  }
  bool accepts(const RecordLine& line) override { return line.run == id_; }
  void take(RunSummary&, const RecordLine& line) override { keepLine(lines, line); }
  bool damaged(const std::string&, const std::vector<std::string_view>& runs) override {
    if (std::find(runs.begin(), runs.end(), id_) == runs.end()) return false;  // said before
    store_.runFor(id_).damaged = true;
    return true;
  }
  RunLines lines;

 private:
  RunStore& store_;
  std::string id_;
};

// The answers of every run as they come on the second pass.
class Answering : public AllRuns {
 public:
  using Row = std::function<void(const RunSummary&, const RecordLine&)>;
  Answering(RunStore& store, Row row) : AllRuns(store), row_(std::move(row)) {}
  void take(RunSummary& run, const RecordLine& line) override {
    if (line.kind == Kind::kItem) row_(run, line);
  }

 private:
  Row row_;
};

// The times of the items of the runs the statistics use, on the second
// pass. Those runs have no conflicting lines, so which of their item lines
// are new does not depend on their other lines: those, and every line of
// another run, are skipped from their front alone.
class Timing : public AllRuns {
 public:
  Timing(RunStore& store, ItemStatistics& stats) : AllRuns(store), stats_(stats) {}
  bool wants(const RawHead* head, std::string_view) override {
    if (head == nullptr) return true;
    if (head->kind != record::kind::kItem) return false;
    std::optional<std::string_view> id = head->run();
    if (!id) return true;
    const RunSummary* run = store_.find(*id);
    return run != nullptr && run->inStatistics;
  }
  void take(RunSummary& run, const RecordLine& line) override {
    if (line.kind == Kind::kItem && run.inStatistics) stats_.addSeconds(line.item, line.seconds);
  }

 private:
  ItemStatistics& stats_;
};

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
    bool twoPasses = request_.run || request_.answers || request_.items || request_.xlsx;
    for (auto& in : inputs_) {
      std::string why;
      if (twoPasses && !in->makeRereadable(why)) {
        msg_.say(in->shown() + " nelze cist: " + why + ".");
        return kReportFailed;
      }
    }
    int status = kReportOk;
    if (request_.xlsx) {
      status = workbook();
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
  // The first pass over every run; false when nothing could be read.
  bool readAll(RunStore& store, RecordReader& reader) {
    AllRuns sink(store);
    if (!reader.pass(sink, true)) failed_ = true;
    store.settle();
    sayAfterPass(msg_, reader, allRuns(store));
    return readable(reader);
  }
  bool readable(const RecordReader& reader) {
    if (reader.linesRead() == 0 && reader.linesDamaged() > 0) {
      msg_.say("v zaznamu neni zadny citelny radek.");
      return false;
    }
    return true;
  }

  int everyRun() {
    RunStore store;
    RecordReader reader(inputs_, store, msg_);
    if (!readAll(store, reader)) return kReportFailed;
    std::vector<const RunSummary*> runs = allRuns(store);
    if (request_.answers) return answers(store, reader, runs);
    if (request_.items) return items(store, reader);
    if (request_.groups) {
      groups(runs);
      return kReportOk;
    }
    if (request_.csv) {
      CsvWriter csv(out_, runColumns(false));
      for (const RunSummary* run : runs) csv.row(runCells(store, *run, false));
    } else {
      printRunTable(runs, out_);
    }
    return kReportOk;
  }

  void groups(const std::vector<const RunSummary*>& runs) {
    if (!request_.csv) {
      printGroupTable(runs, out_);
      return;
    }
    CsvWriter csv(out_, groupColumns());
    for (const RunSummary* run : runs) {
      for (int g = 1; g <= 8; ++g) csv.row(groupCells(*run, g));
    }
  }

  int answers(RunStore& store, RecordReader& reader, const std::vector<const RunSummary*>& runs) {
    if (request_.csv) {
      CsvWriter csv(out_, answerColumns(false));
      Answering sink(store, [&](const RunSummary& run, const RecordLine& line) {
        csv.row(answerCells(run, line, false));
      });
      if (!reader.pass(sink, false)) failed_ = true;
    } else {
      AnswerText text(out_, runs);
      Answering sink(store,
                     [&](const RunSummary& run, const RecordLine& line) { text.row(run, line); });
      if (!reader.pass(sink, false)) failed_ = true;
    }
    return kReportOk;
  }

  int items(RunStore& store, RecordReader& reader) {
    ItemStatistics stats;
    stats.choose(store);
    Timing sink(store, stats);
    if (!reader.pass(sink, false)) failed_ = true;
    printFigures(stats.figures(store));
    return kReportOk;
  }

  void printFigures(const Statistics& s) {
    if (!request_.csv) {
      printStatistics(s, out_);
      return;
    }
    CsvWriter csv(out_, statisticsColumns());
    for (const auto& row : statisticsRows(s)) csv.row(row);
  }

  // The run --run names: its store (with it alone read whole) and its
  // lines. False, said, when no run or more than one fits.
  struct Chosen {
    std::unique_ptr<RunStore> store;
    RunSummary* run = nullptr;
    RunLines lines;
  };
  bool choose(Chosen& chosen) {
    const std::string& arg = *request_.run;
    chosen.store = std::make_unique<RunStore>();
    RecordReader reader(inputs_, *chosen.store, msg_);
    Selecting select(*chosen.store, arg);
    if (!reader.pass(select, true)) failed_ = true;
    std::optional<std::string> id = select.byPrefix();
    if (id) {
      select.sayHeld(msg_, id, true);
      chosen.lines = std::move(select.linesOf(*id));
      return settle(chosen, *id, reader);
    }
    select.sayHeld(msg_, std::nullopt, true);
    if (std::optional<std::string> byCandidate = select.byCandidate()) {
      chosen.store = std::make_unique<RunStore>();
      RecordReader again(inputs_, *chosen.store, msg_);
      Collecting collect(*chosen.store, *byCandidate);
      if (!again.pass(collect, true)) failed_ = true;
      chosen.lines = std::move(collect.lines);
      return settle(chosen, *byCandidate, again);
    }
    std::string shown = "'" + record::printable(arg) + "'";
    auto count = [](std::size_t n) {
      return n > Selecting::kListed ? "vice nez " + integerText(Selecting::kListed)
                                    : integerText(static_cast<std::int64_t>(n));
    };
    if (select.candidateRuns() > 1) {
      msg_.say("uchazec " + shown + " ma " + count(select.candidateRuns()) +
               " behu; vyberte jeden jeho ID:");
      std::size_t n = 0;
      for (const auto& [run, started] : select.candidates()) {
        if (++n > Selecting::kListed) break;
        msg_.say("  " + runShown(run) + "  zacatek " + started.isoText());
      }
    } else if (select.prefixedRuns() > 1) {
      msg_.say("beh " + shown + " neni jednoznacny: tak zacina " + count(select.prefixedRuns()) +
               " behu:");
      std::size_t n = 0;
      for (const std::string& run : select.prefixed()) {
        if (++n > Selecting::kListed) break;
        msg_.say("  " + runShown(run));
      }
    } else {
      msg_.say("beh ani uchazec " + shown + " v zaznamu neni.");
    }
    if (select.prefixedRuns() > Selecting::kListed || select.candidateRuns() > Selecting::kListed)
      msg_.say("  ...");
    return false;
  }
  bool settle(Chosen& chosen, const std::string& id, const RecordReader& reader) {
    chosen.store->settle();
    chosen.run = chosen.store->find(id);
    if (chosen.run == nullptr) {
      // Named only by damaged lines: a run the record has nothing of.
      chosen.run = &chosen.store->runFor(id);
    }
    sayAfterPass(msg_, reader, {chosen.run});
    return true;
  }

  int oneRun() {
    Chosen chosen;
    if (!choose(chosen)) return kReportFailed;
    const RunSummary& run = *chosen.run;
    if (request_.groups) {
      if (request_.csv) {
        CsvWriter csv(out_, groupColumns());
        for (int g = 1; g <= 8; ++g) csv.row(groupCells(run, g));
      } else {
        printGroupTable({&run}, out_);
      }
    } else if (request_.csv) {
      CsvWriter csv(out_, answerColumns(false));
      for (const RecordLine& line : chosen.lines.items) csv.row(answerCells(run, line, false));
    } else {
      printRun(*chosen.store, run, chosen.lines, out_);
    }
    return kReportOk;
  }

  // --xlsx: the workbook goes to a temporary file beside the one asked for
  // and takes its name only when whole.
  int workbook() {
    const std::string& path = *request_.xlsx;
    std::string shown = "'" + record::printable(path) + "'";
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
      if (!S_ISREG(st.st_mode)) {
        msg_.say("sesit " + shown + " neni obycejny soubor.");
        return kReportUsage;
      }
      for (const auto& in : inputs_) {
        if (in->device() == st.st_dev && in->inode() == st.st_ino) {
          msg_.say("sesit " + shown + " je jeden ze zaznamu, ktere se ctou.");
          return kReportUsage;
        }
      }
    }
    std::string temp = path + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) {
      msg_.say("sesit " + shown + " nelze zalozit: " + std::strerror(errno) + ".");
      return kReportFailed;
    }
    ::close(fd);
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
      msg_.say("sesit " + shown + " nelze zapsat: " + why + ".");
      return kReportFailed;
    }
    int status = kReportOk;
    try {
      status = request_.run ? oneRunWorkbook(*book) : everyRunWorkbook(*book);
    } catch (const WorkbookFailed& f) {
      msg_.say("sesit " + shown + " nelze zapsat: " + record::printable(f.why) + ".");
      return kReportFailed;
    }
    if (status != kReportOk) return status;
    if (!book->close(why)) {
      msg_.say("sesit " + shown + " nelze zapsat: " + record::printable(why) + ".");
      return kReportFailed;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
      msg_.say("sesit " + shown + " nelze zapsat: " + std::strerror(errno) + ".");
      return kReportFailed;
    }
    cleanup.keep = true;
    return kReportOk;
  }

  // Sheets named `name`, `name (2)`, ... enough for `rows` rows.
  static std::vector<Workbook::Sheet*> sheets(Workbook& book, const std::string& name,
                                              const std::vector<Column>& columns,
                                              std::uint64_t rows) {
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
  static void rowOf(Workbook& book, const std::vector<Workbook::Sheet*>& series,
                    std::uint64_t index, const std::vector<Cell>& cells) {
    book.row(*series.at(index / (kSheetRows - 1)), cells);
  }

  int everyRunWorkbook(Workbook& book) {
    RunStore store;
    RecordReader reader(inputs_, store, msg_);
    if (!readAll(store, reader)) return kReportFailed;
    std::uint64_t answerRows = 0;
    for (const RunSummary& run : store.runs()) answerRows += run.itemLines;
    auto runSheets = sheets(book, "runs", runColumns(true), store.runs().size());
    auto answerSheets = sheets(book, "answers", answerColumns(true), answerRows);
    Workbook::Sheet& itemSheet = book.addSheet("items", statisticsColumns());
    std::uint64_t n = 0;
    for (const RunSummary& run : store.runs())
      rowOf(book, runSheets, n++, runCells(store, run, true));

    ItemStatistics stats;
    stats.choose(store);
    std::uint64_t row = 0;
    Answering sink(store, [&](const RunSummary& run, const RecordLine& line) {
      rowOf(book, answerSheets, row++, answerCells(run, line, true));
      if (run.inStatistics) stats.addSeconds(line.item, line.seconds);
    });
    if (!reader.pass(sink, false)) failed_ = true;
    for (const auto& r : statisticsRows(stats.figures(store))) book.row(itemSheet, r);
    return kReportOk;
  }

  int oneRunWorkbook(Workbook& book) {
    Chosen chosen;
    if (!choose(chosen)) return kReportFailed;
    const RunSummary& run = *chosen.run;
    Workbook::Sheet& runs = book.addSheet("runs", runColumns(true));
    Workbook::Sheet& answers = book.addSheet("answers", answerColumns(true));
    Workbook::Sheet& itemSheet = book.addSheet("items", statisticsColumns());
    book.row(runs, runCells(*chosen.store, run, true));
    for (const RecordLine& line : chosen.lines.items)
      book.row(answers, answerCells(run, line, true));
    ItemStatistics stats;
    stats.choose(*chosen.store, &run);
    if (run.inStatistics) {
      for (const RecordLine& line : chosen.lines.items) stats.addSeconds(line.item, line.seconds);
    }
    for (const auto& r : statisticsRows(stats.figures(*chosen.store))) book.row(itemSheet, r);
    return kReportOk;
  }

  const ReportRequest& request_;
  Output out_;
  Messages& msg_;
  std::vector<std::unique_ptr<InputFile>> inputs_;
  bool failed_ = false;
};

}  // namespace

int runReport(const ReportRequest& request, std::FILE* out, std::FILE* err) {
  // A closed standard descriptor would be handed to the next file opened:
  // the report would go into a temporary copy, or its messages into one.
  auto closed = [](std::FILE* f) {
    int fd = fileno(f);
    return fd >= 0 && ::fcntl(fd, F_GETFD) < 0;
  };
  if (closed(err)) {
    int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0 && null != fileno(err)) {
      ::dup2(null, fileno(err));
      ::close(null);
    }
  }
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
  try {
    Report report(request, out, msg);
    return report.run();
  } catch (const OutputFailed& f) {
    msg.say(std::string("vystup nelze zapsat: ") + std::strerror(f.error) + ".");
  } catch (const std::bad_alloc&) {
    msg.say("na prehled neni dost pameti.");
  } catch (const std::exception& e) {
    msg.say(std::string("vnitrni chyba prehledu: ") + record::printable(e.what()) + ".");
  }
  msg.finish();
  return kReportFailed;
}

}  // namespace dozovu::report
