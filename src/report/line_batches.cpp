#include "report/line_batches.h"

#include <algorithm>
#include <functional>

namespace dozovu::report {

BatchParser::BatchParser(unsigned threads) : limit_(std::max(1U, threads) + 2U) {
  for (unsigned i = 0; i < std::max(1U, threads); ++i) threads_.emplace_back([this] { work(); });
}

BatchParser::~BatchParser() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

unsigned BatchParser::threadsHere() {
  unsigned cores = std::thread::hardware_concurrency();
  return std::clamp(cores > 1 ? cores - 1 : 1U, 1U, 4U);
}

std::unique_ptr<LineBatch> BatchParser::empty() {
  std::unique_ptr<LineBatch> batch;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!spare_.empty()) {
      batch = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  if (!batch) batch = std::make_unique<LineBatch>();
  batch->clear();
  return batch;
}

void BatchParser::submit(std::unique_ptr<LineBatch> batch) {
  // The last line's padding.
  batch->bytes.append(kLinePadding, ' ');
  auto job = std::make_shared<Job>();
  job->batch = std::move(batch);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(job);
    pending_.push_back(job);
    ++out_;
  }
  wake_.notify_one();
}

std::unique_ptr<LineBatch> BatchParser::next() {
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [&] { return jobs_.front()->done; });
  if (failure_) std::rethrow_exception(failure_);
  std::unique_ptr<LineBatch> batch = std::move(jobs_.front()->batch);
  jobs_.pop_front();
  --out_;
  return batch;
}

void BatchParser::recycle(std::unique_ptr<LineBatch> batch) {
  std::lock_guard<std::mutex> lock(mutex_);
  spare_.push_back(std::move(batch));
}

void BatchParser::work() {
  LineParser parser;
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
      LineBatch& b = *job->batch;
      if (b.lines.size() < b.entries.size()) b.lines.resize(b.entries.size());
      if (b.problems.size() < b.entries.size()) b.problems.resize(b.entries.size());
      for (std::size_t i = 0; i < b.entries.size(); ++i) {
        LineBatch::Entry& e = b.entries[i];
        if (e.overlong) continue;
        e.parsed = parser.parsePadded(b.text(e), b.lines[i], b.problems[i]);
        // The pass's own hashing, done here.
        e.hash = std::hash<std::string_view>{}(b.text(e));
        if (e.parsed) e.runHash = std::hash<std::string_view>{}(b.lines[i].run);
      }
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
