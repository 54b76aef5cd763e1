#include "report/run_choice.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

#include "record/record_text.h"
#include "report/report_pass.h"
#include "report/report_text.h"

namespace dozovu::report {
namespace {

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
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
    case Kind::kLost:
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

// --run that fits several runs: a second pass reads those (a few) whole, to
// list them as the table does.
class Listing : public LineSink {
 public:
  Listing(RunStore& store, std::set<std::string> ids) : store_(store), ids_(std::move(ids)) {}
  bool wants(const RawHead* head, std::string_view) override {
    std::optional<std::string_view> id = head != nullptr ? head->run() : std::nullopt;
    return !id || ids_.count(std::string(*id)) > 0;
  }
  bool accepts(const RecordLine& line) override { return ids_.count(line.run) > 0; }
  bool damaged(const std::string&, const std::vector<std::string_view>& runs) override {
    for (std::string_view id : runs) {
      if (ids_.count(std::string(id)) > 0) store_.runFor(id).damaged = true;
    }
    return false;  // said in the first pass
  }

 private:
  RunStore& store_;
  std::set<std::string> ids_;
};

// The runs `ids` as the table's rows, each said on a line of its own.
void listRuns(std::vector<std::unique_ptr<InputFile>>& inputs, const std::set<std::string>& ids,
              Messages& msg) {
  RunStore store;
  Messages quiet(nullptr, false, [] { return std::int64_t{0}; });
  RecordReader reader(inputs, store, quiet);
  Listing listing(store, ids);
  reader.pass(listing, true);
  store.settle();
  std::vector<const RunSummary*> runs;
  for (const RunSummary& r : store.runs()) runs.push_back(&r);
  std::sort(runs.begin(), runs.end(), [](const RunSummary* a, const RunSummary* b) {
    if (a->hasStart != b->hasStart) return a->hasStart;
    return a->started.utcSeconds() != b->started.utcSeconds()
               ? a->started.utcSeconds() < b->started.utcSeconds()
               : a->id < b->id;
  });
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* table = open_memstream(&text, &size);
  if (table == nullptr) return;
  {
    Output out(table);
    printRunTable(runs, out, true);
  }
  std::fclose(table);
  std::string_view rows(text, size);
  while (!rows.empty()) {
    std::size_t end = rows.find('\n');
    msg.say("  " + std::string(rows.substr(0, end)));
    rows.remove_prefix(end == std::string_view::npos ? rows.size() : end + 1);
  }
  std::free(text);
}

// Settles the store of the run chosen and says what is wrong with it.
bool settle(ChosenRun& chosen, const std::string& id, const RecordReader& reader, Messages& msg) {
  chosen.store->settle();
  chosen.run = chosen.store->find(id);
  if (chosen.run == nullptr) {
    // Named only by damaged lines: a run the record has nothing of.
    chosen.run = &chosen.store->runFor(id);
  }
  sayAfterPass(msg, reader, {chosen.run});
  return true;
}

}  // namespace

bool chooseRun(std::vector<std::unique_ptr<InputFile>>& inputs, const std::string& arg,
               Messages& msg, ChosenRun& chosen, bool& failed) {
  chosen.store = std::make_unique<RunStore>();
  RecordReader reader(inputs, *chosen.store, msg);
  Selecting select(*chosen.store, arg);
  if (!reader.pass(select, true)) failed = true;
  std::optional<std::string> id = select.byPrefix();
  if (id) {
    select.sayHeld(msg, id, true);
    chosen.lines = std::move(select.linesOf(*id));
    return settle(chosen, *id, reader, msg);
  }
  select.sayHeld(msg, std::nullopt, true);
  if (std::optional<std::string> byCandidate = select.byCandidate()) {
    chosen.store = std::make_unique<RunStore>();
    RecordReader again(inputs, *chosen.store, msg);
    Collecting collect(*chosen.store, *byCandidate);
    if (!again.pass(collect, true)) failed = true;
    chosen.lines = std::move(collect.lines);
    return settle(chosen, *byCandidate, again, msg);
  }
  std::string shown = "'" + record::printable(arg) + "'";
  auto count = [](std::size_t n) {
    return n > Selecting::kListed ? "vice nez " + integerText(Selecting::kListed)
                                  : integerText(static_cast<std::int64_t>(n));
  };
  if (select.candidateRuns() > 1) {
    msg.say("uchazec " + shown + " ma " + count(select.candidateRuns()) +
            " behu; vyberte jeden jeho ID:");
    std::set<std::string> ids;
    for (const auto& [run, started] : select.candidates()) {
      if (ids.size() < Selecting::kListed) ids.insert(run);
    }
    listRuns(inputs, ids, msg);
  } else if (select.prefixedRuns() > 1) {
    msg.say("beh " + shown + " neni jednoznacny: tak zacina " + count(select.prefixedRuns()) +
            " behu:");
    std::set<std::string> ids;
    for (const std::string& run : select.prefixed()) {
      if (ids.size() < Selecting::kListed) ids.insert(run);
    }
    listRuns(inputs, ids, msg);
  } else {
    msg.say("beh ani uchazec " + shown + " v zaznamu neni.");
  }
  if (select.prefixedRuns() > Selecting::kListed || select.candidateRuns() > Selecting::kListed)
    msg.say("  ...");
  return false;
}

}  // namespace dozovu::report
