#pragma once
// The run's record in a browser: the page's storage and delivery
// (record.js) as the sink of the same recorder as at the terminal, which
// begins at the instructions (record::BeginAtInstructions); and what the
// program asks of the page before it starts.
#include <optional>
#include <string>

#include "record/record_sink.h"
#include "record/run_info.h"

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

// The facts of a run begun now in the page (record::newRunInfo with the
// grid's 80 x 25 and the page's viewport).
record::RunInfo pageRunInfo(std::string version, std::optional<std::string> candidate);

// The candidate id of the visit (a class server's, or ?candidate=), if any.
std::optional<std::string> candidateOfAddress();
// The station the site names (site.json, or ?station= where it allows), if any.
std::optional<std::string> stationOfPage();
// Waits until the page is wired and has read its site file and what
// earlier visits left; false when it shows a message instead of the test.
bool pageReady();
// Shows `message` instead of the test.
void refuseOnPage(const std::string& message);

}  // namespace dozovu
