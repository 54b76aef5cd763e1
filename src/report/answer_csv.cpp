#include "report/answer_csv.h"

#include <algorithm>

namespace dozovu::report {

AnswerCsv::AnswerCsv(Output& out, unsigned threads)
    : out_(out), limit_(std::max(1U, threads) + 2U) {
  for (unsigned i = 0; i < std::max(1U, threads); ++i) threads_.emplace_back([this] { work(); });
}

AnswerCsv::~AnswerCsv() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void AnswerCsv::row(const RunSummary& run, const RecordLine& item) {
  if (!filling_) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!spare_.empty()) {
      filling_ = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  if (!filling_) filling_ = std::make_unique<Job>();
  Job& j = *filling_;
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
  if (++j.count == kRows) submit();
}

void AnswerCsv::submit() {
  std::size_t out = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    out = jobs_.size();
  }
  if (out >= limit_) writeOldest();
  auto job = std::shared_ptr<Job>(filling_.release());
  {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(job);
    pending_.push_back(job);
  }
  wake_.notify_one();
}

void AnswerCsv::writeOldest() {
  std::shared_ptr<Job> job;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return jobs_.front()->done; });
    if (failure_) std::rethrow_exception(failure_);
    job = jobs_.front();
    jobs_.pop_front();
  }
  if (!headed_) {
    std::string header;
    CsvRows::header(header, TableRows<AnswerRow>(answerTable(), kInCsv).columns());
    out_.write(header);
    headed_ = true;
  }
  out_.write(job->text);
  auto reused = std::make_unique<Job>();
  std::swap(*reused, *job);
  reused->count = 0;
  reused->done = false;
  std::lock_guard<std::mutex> lock(mutex_);
  spare_.push_back(std::move(reused));
}

void AnswerCsv::finish() {
  if (filling_ && filling_->count > 0) submit();
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (jobs_.empty()) break;
    }
    writeOldest();
  }
  if (!headed_) {
    std::string header;
    CsvRows::header(header, TableRows<AnswerRow>(answerTable(), kInCsv).columns());
    out_.write(header);
    headed_ = true;
  }
}

void AnswerCsv::work() {
  TableRows<AnswerRow> rows(answerTable(), kInCsv);
  CsvRows csv;
  for (;;) {
    std::shared_ptr<Job> job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || !pending_.empty(); });
      if (pending_.empty()) return;
      job = pending_.front();
      pending_.pop_front();
    }
    try {
      job->text.clear();
      for (std::size_t i = 0; i < job->count; ++i)
        csv.append(job->text, rows.cells({*job->runs[i], job->items[i]}));
    } catch (...) {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!failure_) failure_ = std::current_exception();
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job->done = true;
    }
    done_.notify_all();
  }
}

}  // namespace dozovu::report
