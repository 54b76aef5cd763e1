#pragma once
// Which runs the views show, and what they say about the choice: the
// filters (--since, --until, --host, --candidate-prefix), --first, the
// number of each run among its candidate's runs (a retake in sight), and
// the header lines of a view (the filters, the norms).
//
// The filters look at a run's start line, so that a view that writes rows
// as they come (the answers) knows at once; a run without one is left out
// by any of them. --first and the retakes' numbers are over every run of
// the records, whatever the filters: a filter never makes a second run
// look like a first.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "report/norms.h"
#include "report/report_request.h"
#include "report/run_store.h"

namespace dozovu::report {

class ViewChoice {
 public:
  // `request`'s filters are checked already (reportRequestProblem).
  ViewChoice(const ReportRequest& request, const Norms* norms);

  // Whether the filters of the start line keep `run` (its start line read).
  bool keepsStart(const RunStore& store, const RunSummary& run) const;
  // Whether keepsStart() tells all: no --first.
  bool knownAtStart() const { return !first_; }
  // After the pass (the store settled): every run's take and outOfView
  // set; the runs in view, in the store's order.
  std::vector<const RunSummary*> choose(RunStore& store);
  // Whether a run in view has a take number (its candidate more than one run).
  bool anyTakes() const { return anyTakes_; }
  const Norms* norms() const { return norms_; }
  // The lines above a view for people ("Vyber behu: ...", "Normy: ..."),
  // each with its newline, then a blank line; empty when there is nothing
  // to say (no filter, no norms). After choose().
  std::string header() const;
  // The same lines without newlines.
  std::vector<std::string> headerLines() const;

 private:
  std::optional<std::int64_t> since_;  // UTC seconds: started at or after
  std::optional<std::int64_t> until_;  // UTC seconds: started before
  std::optional<std::string> sinceText_, untilText_;
  std::optional<std::string> host_;
  std::optional<std::string> prefix_;
  bool first_ = false;
  bool filtered_ = false;
  const Norms* norms_;
  bool anyTakes_ = false;
  std::uint64_t runs_ = 0;
  std::uint64_t kept_ = 0;
};

}  // namespace dozovu::report
