#pragma once
// The run's record in a browser: the page's storage and delivery
// (record.js) as the sink of the same recorder as at the terminal, which
// begins at the instructions (record::BeginAtInstructions); and the visit
// the record is for, as the site's settings and the address give it.
#include <optional>
#include <string>

#include "record/record_sink.h"
#include "record/run_info.h"
#include "run/run_listener.h"

namespace dozovu {

// record.js as a sink: each line kept at once, the line for a page left
// written by the page itself on `pagehide`.
class PageSink final : public record::RecordSink {
 public:
  void begins(const record::RunInfo& info) override;
  bool append(std::string_view line) override;
  void prepareLast(std::string_view line) override;
  void clearLast() override;
  std::string fault() const override { return fault_; }

 private:
  std::string fault_;
};

// The visit: its candidate id (a class server's, or ?candidate=) and its
// station (site.json's, or ?station= where it allows), checked by the
// rules of --candidate. The page reads the site's settings while the
// program shows its title and menu; they are checked at the first look
// after they are in (look(), from the backend) and waited for at the
// instructions, where the record begins, so that no test starts before
// they are. A refusal (the page's, or a bad id or station) shows its
// message instead of the test and ends the program: ProgramEnd with
// kExitUsage.
class PageVisit final : public RunListener {
 public:
  // True once the settings are in and good; false while the page reads them.
  bool look();
  // Waits until the settings are in; they are good if it returns.
  void await();
  bool refused() const { return refused_; }
  const std::optional<std::string>& candidate() const { return candidate_; }
  const std::optional<std::string>& station() const { return station_; }

  // RunListener: the instructions wait for the settings (registered first,
  // so that a refusal ends the program before anything else hears of them).
  void screenShown(Shown screen, const ItemGroup* group) override;

 private:
  // The page's word `go` (false: it shows a refusal), then the checks.
  void check(bool go);

  bool checked_ = false;
  bool refused_ = false;
  std::optional<std::string> candidate_;
  std::optional<std::string> station_;
};

// The facts of a run begun now in the page (record::newRunInfo with the
// grid's 80 x 25, the page's viewport and the visit's station).
record::RunInfo pageRunInfo(std::string version, std::optional<std::string> candidate,
                            std::optional<std::string> station);

// Waits until the page is wired: the program may show its screens.
void pageWired();

}  // namespace dozovu
