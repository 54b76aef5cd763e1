/*
 * Decides which runs are in view and words the lines that say so. The constructor turns the time
 * filters into UTC bounds, and keepsStart() tests one run against all the start line filters.
 * choose() then marks every run in the store, numbers retakes and applies --first. It also leaves
 * behind the counts that headerLines() prints, so the header is right only after it.
 */
#include "report/view_choice.h"

#include <algorithm>
#include <unordered_map>

#include "record/record_text.h"
#include "report/filter_time.h"
#include "report/report_text.h"
#include "report/table_zone.h"

namespace dozovu::report {
namespace {

// Compares instants, so runs recorded under different offsets sort correctly. Equal starts fall
// back on `order`, since std::sort alone does not keep their order.
bool startsBefore(const RunSummary* a, const RunSummary* b) {
  std::int64_t sa = a->started.utcSeconds();
  std::int64_t sb = b->started.utcSeconds();
  return sa != sb ? sa < sb : a->order < b->order;
}

// "2026-12-24" or "2026-12-24 10:30" as given, for the header.
std::string shownTime(const FilterTime& t) {
  // Marked as UTC only to borrow plainText(); no zone conversion happens here.
  Timestamp wall{t.wall(), 0, true};
  std::string text = wall.plainText();  // "2026-12-24 10:30:15"
  if (t.lastsSeconds == 86400) return text.substr(0, 10);
  if (t.lastsSeconds == 60) return text.substr(0, 16);
  return text;
}

}  // namespace

ViewChoice::ViewChoice(const ReportRequest& request, const Norms* norms)
    : host_(request.host),
      prefix_(request.candidatePrefix),
      first_(request.first),
      filtered_(request.filtered()),
      norms_(norms) {
  const TableZone& zone = tableZone();
  if (request.since) {
    if (std::optional<FilterTime> t = parseFilterTime(*request.since)) {
      since_ = zone.instantOf(t->wall());
      sinceText_ = shownTime(*t);
    }
  }
  if (request.until) {
    if (std::optional<FilterTime> t = parseFilterTime(*request.until)) {
      // An exclusive end: until "2026-12-24" means before 00:00 on the 25th. The length is added
      // on the wall clock, before the conversion, so the bound is a local midnight even where the
      // day is not 24 hours long.
      until_ = zone.instantOf(t->wall() + t->lastsSeconds);
      untilText_ = shownTime(*t) + (t->lastsSeconds == 86400 ? " (cely den)" : "");
    }
  }
}

bool ViewChoice::keepsStart(const RunStore& store, const RunSummary& run) const {
  if (!filtered_) return true;
  if (!run.hasStart) return false;
  std::int64_t started = run.started.utcSeconds();
  if (since_ && started < *since_) return false;
  if (until_ && started >= *until_) return false;
  if (host_ && (run.host == 0 || store.text(run.host) != *host_)) return false;
  // A candidate shorter than the prefix yields a shorter substr() and simply does not match.
  if (prefix_ && (!run.hasCandidate || run.candidate.substr(0, prefix_->size()) != *prefix_))
    return false;
  return true;
}

std::vector<const RunSummary*> ViewChoice::choose(RunStore& store) {
  // Each candidate's runs by start: their numbers, and the first that is a
  // result of a test.
  std::unordered_map<std::string_view, std::vector<RunSummary*>> byCandidate;
  // Runs out of view are grouped too, so numbering sees them. The groups hold pointers into
  // store.runs(), which must not grow or move until they are done with.
  for (RunSummary& run : store.runs()) {
    run.take = 0;
    run.norms = norms_;
    run.outOfView = !keepsStart(store, run);
    if (run.hasStart && run.hasCandidate && !run.rehearsal)
      byCandidate[run.candidate].push_back(&run);
  }
  for (auto& [candidate, runs] : byCandidate) {
    std::sort(runs.begin(), runs.end(), startsBefore);
    // A candidate's only run keeps take 0, meaning no number; three runs get 1, 2, 3. The cap
    // keeps a 65536th run from wrapping round to 0.
    if (runs.size() > 1) {
      for (std::size_t i = 0; i < runs.size(); ++i)
        runs[i]->take = static_cast<std::uint16_t>(std::min<std::size_t>(i + 1, 65535));
    }
    if (!first_) continue;
    // If runs 1 to 3 are unrated, rated, rated, only run 2 stays; with none rated, all go.
    // outOfView is only ever set here, not cleared, so a first result that the filters dropped
    // stays hidden and no later run takes its place.
    auto firstDone =
        std::find_if(runs.begin(), runs.end(), [](const RunSummary* r) { return r->ratedShown(); });
    for (RunSummary* r : runs) {
      if (runs.end() == firstDone || r != *firstDone) r->outOfView = true;
    }
  }
  std::vector<const RunSummary*> kept;
  anyTakes_ = false;
  // Walks the store again rather than the groups: this gives the store's order and reaches the
  // runs that were never grouped.
  for (RunSummary& run : store.runs()) {
    // --first keeps only runs that are some candidate's first result.
    if (first_ && (!run.hasStart || !run.hasCandidate || run.rehearsal)) run.outOfView = true;
    if (run.outOfView) continue;
    kept.push_back(&run);
    anyTakes_ = anyTakes_ || run.take > 0;
  }
  runs_ = store.runs().size();
  kept_ = kept.size();
  return kept;
}

std::vector<std::string> ViewChoice::headerLines() const {
  std::vector<std::string> lines;
  if (filtered_) {
    std::vector<std::string> parts;
    std::string when;
    if (sinceText_) when += "od " + *sinceText_;
    // Both bounds read "od 2026-12-24 do 2026-12-25 (cely den)"; without a since the text starts
    // at "do".
    if (untilText_) when += (when.empty() ? "do " : " do ") + *untilText_;
    if (!when.empty()) parts.push_back("zacatek " + when + " (cas " + tableZone().name() + ")");
    if (host_) parts.push_back("pocitac '" + record::printable(*host_) + "'");
    if (prefix_) parts.push_back("ID uchazece zacina '" + record::printable(*prefix_) + "'");
    if (first_) parts.push_back("jen prvni uplny beh kazdeho uchazece");
    std::string line = "Vyber behu: ";
    for (std::size_t i = 0; i < parts.size(); ++i) line += (i > 0 ? "; " : "") + parts[i];
    line += ". Vybrano " + integerText(static_cast<std::int64_t>(kept_)) + " z " +
            integerText(static_cast<std::int64_t>(runs_)) + " behu.";
    lines.push_back(line);
  }
  if (norms_ != nullptr) lines.push_back(norms_->headerText());
  return lines;
}

std::string ViewChoice::header() const {
  std::string out;
  for (const std::string& line : headerLines()) out += line + "\n";
  if (!out.empty()) out += "\n";
  return out;
}

}  // namespace dozovu::report
