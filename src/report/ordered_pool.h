#pragma once
// Jobs done on a few threads and taken back in the order they were handed
// over: the pass's batches of lines, the answers' rows. A job is any type;
// the pool owns it while it is out and keeps finished ones for reuse. Each
// thread has a State of its own (a parser, a formatter), made once.
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace dozovu::report {

template <typename Job, typename State>
class OrderedPool {
 public:
  // `threads` threads (at least 1), each running `work` on the jobs it takes.
  OrderedPool(unsigned threads, std::function<void(State&, Job&)> work)
      : limit_(std::max(1U, threads) + 2U) {
    for (unsigned i = 0; i < std::max(1U, threads); ++i) {
      threads_.emplace_back([this, work] {
        State state;
        run([&](Job& job) { work(state, job); });
      });
    }
  }
  ~OrderedPool() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }
  OrderedPool(const OrderedPool&) = delete;
  OrderedPool& operator=(const OrderedPool&) = delete;

  // A job to fill: one done with before, or a new one.
  std::unique_ptr<Job> spare() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!spare_.empty()) {
        std::unique_ptr<Job> job = std::move(spare_.back());
        spare_.pop_back();
        return job;
      }
    }
    return std::make_unique<Job>();
  }
  void submit(std::unique_ptr<Job> job) {
    auto entry = std::make_shared<Entry>();
    entry->job = std::move(job);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      order_.push_back(entry);
      pending_.push_back(entry);
    }
    wake_.notify_one();
  }
  // Whether as many jobs are out as may be (take one back first), or any.
  bool busy() {
    std::lock_guard<std::mutex> lock(mutex_);
    return order_.size() >= limit_;
  }
  bool any() {
    std::lock_guard<std::mutex> lock(mutex_);
    return !order_.empty();
  }
  // The oldest job handed over, once done; what a thread threw, rethrown.
  std::unique_ptr<Job> next() {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return order_.front()->done; });
    return oldest(lock);
  }

  // For jobs handed over by another thread (a feeder) while this one takes
  // them back: submit() once fewer than the most are out, false (the job
  // dropped) when abandon() was called.
  bool submitWhenRoom(std::unique_ptr<Job> job) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      room_.wait(lock, [&] { return abandoned_ || order_.size() < limit_; });
      if (abandoned_) return false;
    }
    submit(std::move(job));
    return true;
  }
  // The feeder's last job is in (or it stopped).
  void close() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      closed_ = true;
    }
    done_.notify_all();
  }
  // The taker stops taking: a waiting feeder is let go.
  void abandon() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      abandoned_ = true;
    }
    room_.notify_all();
  }
  // For the next feeder.
  void reopen() {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = abandoned_ = false;
  }
  // The oldest job, once done, or null once the feeder closed and every
  // job was taken.
  std::unique_ptr<Job> nextFed() {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return order_.empty() ? closed_ : order_.front()->done; });
    if (order_.empty()) return nullptr;
    return oldest(lock);
  }
  void recycle(std::unique_ptr<Job> job) {
    std::lock_guard<std::mutex> lock(mutex_);
    spare_.push_back(std::move(job));
  }

 private:
  struct Entry {
    std::unique_ptr<Job> job;
    bool done = false;
  };

  std::unique_ptr<Job> oldest(std::unique_lock<std::mutex>& lock) {
    if (failure_) std::rethrow_exception(failure_);
    std::unique_ptr<Job> job = std::move(order_.front()->job);
    order_.pop_front();
    lock.unlock();
    room_.notify_one();
    return job;
  }

  template <typename Work>
  void run(Work work) {
    for (;;) {
      std::shared_ptr<Entry> entry;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return stopping_ || !pending_.empty(); });
        if (pending_.empty()) return;
        entry = pending_.front();
        pending_.pop_front();
      }
      try {
        work(*entry->job);
      } catch (...) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!failure_) failure_ = std::current_exception();
      }
      {
        std::lock_guard<std::mutex> lock(mutex_);
        entry->done = true;
      }
      done_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;                // a job for the threads, or the end
  std::condition_variable done_;                // a job done, or the feeder closed
  std::condition_variable room_;                // a job taken back, or abandoned
  std::deque<std::shared_ptr<Entry>> order_;    // in the order handed over
  std::deque<std::shared_ptr<Entry>> pending_;  // not yet taken by a thread
  std::vector<std::unique_ptr<Job>> spare_;
  std::vector<std::thread> threads_;
  std::size_t limit_;
  bool stopping_ = false;
  bool closed_ = false;
  bool abandoned_ = false;
  std::exception_ptr failure_;
};

}  // namespace dozovu::report
