/*
 * Copies answers into jobs of up to 256 rows, has the pool format them as CSV and writes the texts
 * oldest first. row() fills one job at a time and submits it when full. finish() has to follow the
 * last row, since only it submits a partly filled job and drains the pool.
 */
#include "report/answer_csv.h"

namespace dozovu::report {

AnswerCsv::AnswerCsv(Output& out, unsigned threads) : out_(out), pool_(threads, format) {}

void AnswerCsv::row(const RunSummary& run, const RecordLine& item) {
  if (!filling_) {
    filling_ = pool_.spare();
    filling_->count = 0;
  }
  Job& j = *filling_;
  // A job used before keeps its slots, so count, not the vectors' size, tells how many rows are
  // valid.
  if (j.items.size() <= j.count) {
    j.items.resize(j.count + 1);
    j.runs.resize(j.count + 1);
  }
  j.runs[j.count] = &run;
  // What an answer's row shows of its line.
  RecordLine& to = j.items[j.count];
  to.item = item.item;
  to.group = item.group;
  to.pickCount = item.pickCount;
  for (int i = 0; i < item.pickCount; ++i) {
    auto at = static_cast<std::size_t>(i);
    to.picks[at].entry = item.picks[at].entry;
    to.picks[at].text.assign(item.picks[at].text);
  }
  if (item.pickCount == 0) to.typed.assign(item.typed);
  to.correct = item.correct;
  to.seconds = item.seconds;
  to.hasAt = item.hasAt;
  to.at = item.at;
  if (++j.count == kRows) {
    // Taking the oldest job back first makes room for this one.
    if (pool_.busy()) writeOldest();
    pool_.submit(std::move(filling_));
  }
}

void AnswerCsv::format(Formatter& f, Job& job) {
  job.text.clear();
  for (std::size_t i = 0; i < job.count; ++i)
    f.csv.append(job.text, f.rows.cells({*job.runs[i], job.items[i]}));
}

void AnswerCsv::header() {
  if (headed_) return;
  std::string text;
  CsvRows::header(text, TableRows<AnswerRow>(answerTable(), kInCsv).columns());
  out_.write(text);
  headed_ = true;
}

void AnswerCsv::writeOldest() {
  std::unique_ptr<Job> job = pool_.next();
  header();
  out_.write(job->text);
  pool_.recycle(std::move(job));
}

void AnswerCsv::finish() {
  if (filling_ && filling_->count > 0) {
    if (pool_.busy()) writeOldest();
    pool_.submit(std::move(filling_));
  }
  while (pool_.any()) writeOldest();
  // Matters only when no job was written; otherwise headed_ makes it do nothing.
  header();
}

}  // namespace dozovu::report
