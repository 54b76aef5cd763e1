/*
 * Keeps an append-only file of JSON lines and, in memory, an index of the runs found in it. open
 * reads the file through once; after that a post enters by store, where one waiting thread leads
 * and calls runBatch for the posts queued so far. runBatch reads what others appended, checks each
 * post against the index, writes the new lines with one fsync and only then adds them to the
 * index. It takes indexMutex_ first and the file lock second, with queueMutex_ released, so posts
 * can queue up during a write. mayTell and snapshot share indexMutex_ and wait while a batch runs.
 */
#include "serve/record_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>

#include "record/record_file.h"
#include "record/record_text.h"

namespace dozovu::serve {
namespace {

std::int64_t steadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The file's lock for as long as it lives: the terminal's runs take the
// same one around each line.
class Locked {
 public:
  explicit Locked(int fd) : fd_(fd) {
    while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~Locked() { flock(fd_, LOCK_UN); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  int fd_;
};

// 0, or the errno of the write that failed (what went out stays).
int writeAll(const RecordStore::Io& io, int fd, std::string_view text) {
  int tries = 0;
  while (!text.empty()) {
    ssize_t n = io.write(fd, text.data(), text.size());
    if (n > 0) {
      text.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    // No bytes taken and no error counts as a full disk; going round again might never end.
    if (n == 0) return ENOSPC;
    // The tries add up over the whole text and are not reset by progress, so a descriptor that
    // keeps failing this way is given up at the 1000th.
    if ((errno != EINTR && errno != EAGAIN) || ++tries == 1000) return errno;
  }
  return 0;
}

bool sameCandidate(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  return a == b;
}

// What a post's checks see of a run: the record's state and, over it, the
// lines of this batch taken so far.
struct Pending {
  bool hasStart = false;
  std::optional<std::string> candidate;
  std::vector<std::uint32_t> seqs;
  bool holds(std::uint32_t seq) const {
    for (std::uint32_t s : seqs) {
      if (s == seq) return true;
    }
    return false;
  }
};

}  // namespace

bool RunState::holds(std::uint32_t seq) const {
  // Seq 130 is bit 2 of word 2, since 130 / 64 = 2 and 130 % 64 = 2. A word past the end means the
  // seq was never added.
  std::size_t word = seq / 64;
  return word < seqs.size() && ((seqs[word] >> (seq % 64)) & 1U) != 0;
}

bool RunState::absorb(const LineFacts& facts, std::int64_t nowMs) {
  std::size_t word = facts.seq / 64;
  if (word >= seqs.size()) seqs.resize(word + 1, 0);
  std::uint64_t bit = std::uint64_t{1} << (facts.seq % 64);
  // A seq held already changes nothing, neither the counts nor newsAtMs, so reading the same line
  // twice does no harm.
  if ((seqs[word] & bit) != 0) return false;
  seqs[word] |= bit;
  ++lines;
  newsAtMs = nowMs;
  switch (facts.kind) {
    case LineKind::kStart:
      hasStart = true;
      candidate = facts.candidate;
      started = facts.started;
      break;
    case LineKind::kItem:
      ++answered;
      // An item line without a number still counts as answered but leaves the last known item
      // standing.
      if (facts.item) lastItem = facts.item;
      break;
    case LineKind::kEnd:
      ended = true;
      how = facts.how;
      score = facts.score;
      break;
    case LineKind::kCountdown:
    case LineKind::kPause:
      break;
  }
  if (!facts.received.empty()) {
    // Stamps from receiptStamp have fixed widths and run from year to millisecond, so their order
    // as text is their order in time.
    if (firstReceived.empty() || facts.received < firstReceived) firstReceived = facts.received;
    if (facts.received > lastReceived) lastReceived = facts.received;
  }
  return true;
}

std::string receiptStamp() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm utc{};
  gmtime_r(&now.tv_sec, &utc);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                static_cast<int>(now.tv_nsec / 1000000));
  return text;
}

// Needs a line that passed checkLine. Trailing blanks go first, or the cut below would take a
// blank and leave the brace. A checked line has fields already, so the comma fits: {"seq":1} would
// become {"seq":1,"received":"..."}.
std::string withReceipt(std::string_view line, std::string_view stamp) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
    line.remove_suffix(1);
  // A checked line is an object: it ends in its closing brace.
  line.remove_suffix(1);
  std::string out(line);
  out += ",\"received\":\"";
  out += stamp;
  out += "\"}";
  return out;
}

RecordStore::Io RecordStore::systemIo() {
  return Io{::write, ::fsync};
}

std::unique_ptr<RecordStore> RecordStore::open(const std::string& path, std::string& error, Io io) {
  const std::string shown = '\'' + record::printable(path) + '\'';
  auto refuse = [&](const std::string& why) {
    error = "dozovu: zaznam " + shown + " nelze otevrit: " + why + ".";
    return nullptr;
  };
  if (path.empty()) return refuse("prazdna cesta");
  // O_NONBLOCK keeps the open from waiting on something that is not a regular file; the type is
  // checked next, and the flag is cleared again once the file is accepted.
  int fd =
      ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600);
  if (fd < 0) return refuse(record::fileErrorReason(errno));
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return refuse("neni to obycejny soubor");
  }
  fcntl(fd, F_SETFL, O_APPEND);
  std::unique_ptr<RecordStore> store(new RecordStore(fd, path, io));
  std::string why;
  {
    // On a refusal the lock goes first and the store after it, whose destructor closes the
    // descriptor.
    Locked locked(fd);
    if (!store->catchUp(why)) return refuse(why);
  }
  return store;
}

RecordStore::~RecordStore() {
  close(fd_);
}

bool RecordStore::catchUp(std::string& why) {
  struct stat st {};
  if (fstat(fd_, &st) != 0) {
    why = std::string("soubor nelze precist: ") + std::strerror(errno);
    return false;
  }
  constexpr std::size_t kChunk = 1 << 20;
  std::string buffer;
  std::int64_t now = steadyMs();
  // The file offset of the buffer's first byte. The buffer holds the start of a line whose end has
  // not been read yet, so the next read goes to at plus the buffer's size.
  off_t at = readUpTo_;
  tornTail_ = false;
  bool skipping = false;  // inside a line too long for any record
  LineFacts facts;
  while (at < st.st_size) {
    std::size_t want = std::min<std::size_t>(kChunk, static_cast<std::size_t>(st.st_size - at));
    std::size_t had = buffer.size();
    buffer.resize(had + want);
    ssize_t n = pread(fd_, buffer.data() + had, want, at + static_cast<off_t>(had));
    if (n < 0 && errno == EINTR) {
      buffer.resize(had);
      continue;
    }
    if (n <= 0) {
      buffer.resize(had);
      if (n == 0) break;  // cut shorter meanwhile
      why = std::string("soubor nelze precist: ") + std::strerror(errno);
      return false;
    }
    buffer.resize(had + static_cast<std::size_t>(n));
    std::size_t from = 0;
    for (;;) {
      std::size_t end = buffer.find('\n', from);
      if (end == std::string::npos) break;
      std::string_view line(buffer.data() + from, end - from);
      // A line that fails the check is passed over without stopping the read, so foreign text in
      // the file does not keep the record from opening.
      if (!skipping && !line.empty() && checkLine(line, LineOrigin::kStored, facts).empty())
        runs_[facts.run].absorb(facts, now);
      skipping = false;
      from = end + 1;
    }
    at += static_cast<off_t>(from);
    buffer.erase(0, from);
    if (buffer.size() > 2 * kMaxLineBytes) {
      // Not a line anyone posted: passed over up to its end.
      at += static_cast<off_t>(buffer.size());
      buffer.clear();
      skipping = true;
    }
    if (at + static_cast<off_t>(buffer.size()) >= st.st_size) break;
  }
  // Points to the start of an unfinished line, not behind it, so the next call reads that line
  // again from its beginning once more of it has arrived.
  readUpTo_ = at;
  tornTail_ = !buffer.empty() || skipping;
  return true;
}

bool RecordStore::mayTell(const std::string& run, const Holder& holder) const {
  std::shared_lock lock(indexMutex_);
  auto found = runs_.find(run);
  return found == runs_.end() || !found->second.hasStart ||
         sameCandidate(found->second.candidate, holder.candidate);
}

std::vector<RunSnapshot> RecordStore::snapshot() const {
  std::shared_lock lock(indexMutex_);
  std::vector<RunSnapshot> out;
  out.reserve(runs_.size());
  for (const auto& [run, state] : runs_) out.push_back({run, state});
  return out;
}

StoreResult RecordStore::store(const Holder& holder, const std::vector<PostedLine>& lines,
                               const std::string& stamp) {
  // The job lives on this thread's stack and points to the caller's data. That holds because this
  // call does not return until the leader has marked the job done.
  Job job{&holder, &lines, &stamp, {}, false};
  std::unique_lock lock(queueMutex_);
  queue_.push_back(&job);
  while (!job.done) {
    if (leading_) {
      queueMoved_.wait(lock);
      continue;
    }
    // This post writes for every post waiting now.
    leading_ = true;
    // This thread's own job is among them: a job leaves the queue only with a leader, which marks
    // it done before giving up the lead.
    std::vector<Job*> batch(queue_.begin(), queue_.end());
    queue_.clear();
    lock.unlock();
    runBatch(batch);
    lock.lock();
    // Done marks and the end of the lead fall under one hold of the lock, so a woken thread finds
    // its result or can lead the next batch.
    for (Job* j : batch) j->done = true;
    leading_ = false;
    queueMoved_.notify_all();
  }
  return job.result;
}

void RecordStore::runBatch(std::vector<Job*>& jobs) {
  std::unique_lock index(indexMutex_);
  Locked locked(fd_);
  std::string why;
  auto faultAll = [&](const std::string& reason) {
    for (Job* j : jobs) j->result = {StoreResult::Outcome::kFault, reason, 0, 0};
  };
  // A record deleted or replaced meanwhile keeps nothing anyone reads.
  struct stat mine {};
  struct stat named {};
  if (fstat(fd_, &mine) != 0 || mine.st_nlink == 0 || stat(path_.c_str(), &named) != 0 ||
      named.st_dev != mine.st_dev || named.st_ino != mine.st_ino) {
    faultAll("soubor zaznamu byl smazan nebo nahrazen");
    return;
  }
  // Must come before the checks: a line another process has appended since the last read has to
  // count as a repeat.
  if (!catchUp(why)) {
    faultAll(why);
    return;
  }

  std::unordered_map<std::string, Pending> pending;  // this batch, over the record
  std::string text;
  // Closes the cut line, or the first new line would run on from it and both would be unreadable.
  if (tornTail_) text.push_back('\n');
  std::vector<std::pair<const LineFacts*, std::string>> taken;  // with their stored text
  std::vector<Job*> writing;
  for (Job* job : jobs) {
    std::unordered_map<std::string, Pending> mine;  // this post, over the batch
    // Works on a copy of what the batch and the record know of the run, so a post refused at its
    // third line leaves no trace of its first two for the posts after it.
    auto view = [&](const std::string& run) -> Pending& {
      auto m = mine.find(run);
      if (m != mine.end()) return m->second;
      Pending& p = mine[run];
      auto b = pending.find(run);
      if (b != pending.end()) p = b->second;
      auto r = runs_.find(run);
      if (r != runs_.end() && r->second.hasStart && !p.hasStart) {
        p.hasStart = true;
        p.candidate = r->second.candidate;
      }
      return p;
    };
    StoreResult result;
    std::vector<std::size_t> fresh;
    const std::vector<PostedLine>& lines = *job->lines;
    for (std::size_t i = 0; i < lines.size() && result.why.empty(); ++i) {
      const LineFacts& f = lines[i].facts;
      Pending& p = view(f.run);
      if (f.kind == LineKind::kStart && !sameCandidate(f.candidate, job->holder->candidate)) {
        result.why = "uvodni radek behu jmenuje jineho uchazece";
      } else if (p.hasStart && !sameCandidate(p.candidate, job->holder->candidate)) {
        result.why = "beh patri jinemu uchazeci";
      } else if (!p.hasStart && f.kind != LineKind::kStart) {
        result.why = "uvodni radek behu tu neni";
      }
      if (!result.why.empty()) break;
      auto r = runs_.find(f.run);
      // A line whose earlier write failed may be in the index, read back from the file, and must
      // still be written again.
      bool held = r != runs_.end() && r->second.holds(f.seq) && unsure_.count({f.run, f.seq}) == 0;
      if (held || p.holds(f.seq)) {
        ++result.repeats;
        continue;
      }
      p.seqs.push_back(f.seq);
      if (f.kind == LineKind::kStart) {
        p.hasStart = true;
        p.candidate = f.candidate;
      }
      fresh.push_back(i);
    }
    if (!result.why.empty()) {
      result.outcome = StoreResult::Outcome::kRefused;
      job->result = result;
      continue;
    }
    // Later posts of the batch now see these lines: the same line sent in two of them is written
    // once and is a repeat in the second.
    for (auto& [run, p] : mine) pending[run] = p;
    for (std::size_t i : fresh) {
      std::string stored = withReceipt(lines[i].text, *job->stamp);
      text += stored;
      text.push_back('\n');
      taken.emplace_back(&lines[i].facts, *job->stamp);
    }
    result.written = fresh.size();
    job->result = result;
    // A post of repeats alone is listed too, since they may be lines of this very batch and must
    // share its fault if the write fails.
    writing.push_back(job);
  }
  // A torn tail is ended by the next write that has lines.
  if (taken.empty()) return;

  struct stat before {};
  if (fstat(fd_, &before) != 0) {
    std::string reason = std::string("soubor nelze precist: ") + std::strerror(errno);
    for (Job* j : writing) j->result = {StoreResult::Outcome::kFault, reason, 0, 0};
    return;
  }
  int error = writeAll(io_, fd_, text);
  // EINVAL means the file cannot be synced at all, which is not held against the write.
  if (error == 0 && io_.fsync(fd_) != 0 && errno != EINVAL) error = errno;
  if (error != 0) {
    // What went out may be in the file without being on the disk: those
    // lines are written again when they come again.
    for (const auto& [facts, stamp] : taken) unsure_.insert({facts->run, facts->seq});
    std::string reason = "radky se nepodarilo zapsat: " + record::fileErrorReason(error);
    for (Job* j : writing) j->result = {StoreResult::Outcome::kFault, reason, 0, 0};
    return;
  }
  std::int64_t now = steadyMs();
  for (const auto& [facts, stamp] : taken) {
    LineFacts stored = *facts;
    stored.received = stamp;
    // A line written again after a failure may be in the index already; absorb then leaves the
    // state as it is.
    runs_[facts->run].absorb(stored, now);
    unsure_.erase({facts->run, facts->seq});
  }
  struct stat after {};
  // Nothing else came in between: what is there now is read (a line cut
  // short before this write is passed over). Else the next read takes it.
  if (fstat(fd_, &after) == 0 &&
      after.st_size == before.st_size + static_cast<off_t>(text.size())) {
    // With 1000 bytes before and 240 written, a size of 1240 lets the next read start at 1240.
    // Otherwise the batch's own lines are read again, and absorb drops them as held.
    readUpTo_ = after.st_size;
    tornTail_ = false;
  }
}

}  // namespace dozovu::serve
