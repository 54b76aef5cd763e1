/*
 * Checks the store that appends the posted lines of test runs to one file. Posts go through
 * checkLine first and then to store, which refuses a post with any line of another candidate's
 * run, drops lines whose run and seq it already holds, and adds a receipt time to those it writes.
 * The tests read the file back rather than trust the answer alone. Further cases cover a restart,
 * a second writer on the same file, failing writes and many threads at once.
 */
#include "serve/record_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <map>
#include <thread>

#include "serve_fixture.h"

namespace dozovu::serve {
namespace {

using testing::appendRaw;
using testing::endLine;
using testing::itemLine;
using testing::linesOf;
using testing::readAll;
using testing::startLine;
using testing::TempFolder;

const std::string kRunA = "aaaaaaaa-0000-4000-8000-000000000001";
const std::string kRunB = "bbbbbbbb-0000-4000-8000-000000000002";
// The two holders differ in their candidate id, which decides whose run a line belongs to.
const Holder kJana{std::string("K-01")};
const Holder kPetr{std::string("K-02")};

// A post as the service hands it on: the lines checked.
struct Post {
  std::vector<std::string> texts;
  std::vector<PostedLine> lines;
  // The loop goes over the member texts, as the parameter has been moved from. A line that fails
  // the check is reported here, so a faulty test line is not mistaken for a refusal by the store.
  explicit Post(std::vector<std::string> t) : texts(std::move(t)) {
    for (const std::string& text : texts) {
      PostedLine line{text, {}};
      EXPECT_EQ(checkLine(text, LineOrigin::kPosted, line.facts), "") << text;
      lines.push_back(line);
    }
  }
};

// The Io parameter lets a test put its own write and fsync in place of the system's.
std::unique_ptr<RecordStore> openStore(const std::string& path,
                                       RecordStore::Io io = RecordStore::systemIo()) {
  std::string error;
  std::unique_ptr<RecordStore> store = RecordStore::open(path, error, io);
  // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a function
  // that returns one.
  EXPECT_TRUE(store) << error;
  return store;
}

StoreResult put(RecordStore& store, const Holder& holder, const std::vector<std::string>& lines) {
  Post post(lines);
  // A fixed receipt time, so that whole stored lines can be compared.
  return store.store(holder, post.lines, "2026-12-31T09:00:04.123Z");
}

// Each (run, seq) of the file, how often.
std::map<std::pair<std::string, std::uint32_t>, int> countsOf(const std::string& path) {
  std::map<std::pair<std::string, std::uint32_t>, int> counts;
  for (const std::string& line : linesOf(path)) {
    LineFacts facts;
    // Lines that do not pass as stored ones, such as a half line left by a crash, are left out of
    // the counts. A new key starts at 0.
    if (checkLine(line, LineOrigin::kStored, facts).empty()) ++counts[{facts.run, facts.seq}];
  }
  return counts;
}

TEST(RecordStore, KeepsALineAsPostedWithItsReceiptTimeAdded) {
  TempFolder folder;
  std::string path = folder.at("runs.jsonl");
  auto store = openStore(path);
  StoreResult r = put(*store, kJana, {startLine(kRunA, "K-01"), itemLine(kRunA, 2, 1)});
  EXPECT_EQ(r.outcome, StoreResult::Outcome::kStored);
  EXPECT_EQ(r.written, 2U);
  std::vector<std::string> lines = linesOf(path);
  ASSERT_EQ(lines.size(), 2U);
  std::string start = startLine(kRunA, "K-01");
  // Only the closing brace is taken off and put back after the new field; the posted text before
  // it stays as it was, byte for byte.
  EXPECT_EQ(lines[0],
            start.substr(0, start.size() - 1) + ",\"received\":\"2026-12-31T09:00:04.123Z\"}");
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The mask leaves just the permission bits: the owner may read and write, nobody else.
  EXPECT_EQ(st.st_mode & 0777, 0600U);
}

TEST(RecordStore, ReceiptStampIsUtcWithMilliseconds) {
  std::string stamp = receiptStamp();
  // A stamp such as 2026-12-31T09:00:04.123Z has 24 characters, with the T at index 10 and the
  // point at index 19.
  ASSERT_EQ(stamp.size(), 24U) << stamp;
  EXPECT_EQ(stamp[10], 'T');
  EXPECT_EQ(stamp[19], '.');
  EXPECT_EQ(stamp.back(), 'Z');
  // Blanks after the object are cut before the field is added, or it would land behind the closing
  // brace.
  EXPECT_EQ(withReceipt("{\"a\":1}  \r", "S"), "{\"a\":1,\"received\":\"S\"}");
}

TEST(RecordStore, DropsRepeatsWithinAPostAcrossPostsAndAcrossARestart) {
  TempFolder folder;
  std::string path = folder.at("runs.jsonl");
  {
    auto store = openStore(path);
    // Three lines come in, but seq 2 is there twice within the one post, so two are written.
    EXPECT_EQ(
        put(*store, kJana, {startLine(kRunA, "K-01"), itemLine(kRunA, 2, 1), itemLine(kRunA, 2, 1)})
            .written,
        2U);
    StoreResult again = put(*store, kJana, {itemLine(kRunA, 2, 1), itemLine(kRunA, 3, 2)});
    EXPECT_EQ(again.outcome, StoreResult::Outcome::kStored);
    EXPECT_EQ(again.written, 1U);
    EXPECT_EQ(again.repeats, 1U);
  }
  // A new server on the same file reads what it holds.
  auto store = openStore(path);
  // The store of the block above is gone, so the start line and seq 3 can only be known as repeats
  // from the file. Only seq 4 is new.
  StoreResult after =
      put(*store, kJana, {startLine(kRunA, "K-01"), itemLine(kRunA, 3, 2), itemLine(kRunA, 4, 3)});
  EXPECT_EQ(after.written, 1U);
  EXPECT_EQ(after.repeats, 2U);
  for (const auto& [key, count] : countsOf(path)) EXPECT_EQ(count, 1) << key.first << key.second;
  // Seqs 1 to 4, each of them once.
  EXPECT_EQ(countsOf(path).size(), 4U);
}

TEST(RecordStore, ReadsWhatAnotherProcessAppendedBeforeWriting) {
  TempFolder folder;
  std::string path = folder.at("runs.jsonl");
  auto store = openStore(path);
  ASSERT_EQ(put(*store, kJana, {startLine(kRunA, "K-01")}).written, 1U);
  // Another server (or a terminal's run) on the same file, meanwhile: its
  // lines, then half of one cut short by a crash.
  appendRaw(path, itemLine(kRunA, 2, 1) + "\n" + itemLine(kRunA, 3, 2).substr(0, 30));
  // Seq 2 is now in the file through the other writer and counts as a repeat. Of seq 3 there is
  // just a fragment, which does not count as the line, so it is written in full.
  StoreResult r = put(*store, kJana, {itemLine(kRunA, 2, 1), itemLine(kRunA, 3, 2)});
  EXPECT_EQ(r.written, 1U);
  EXPECT_EQ(r.repeats, 1U);
  std::vector<std::string> lines = linesOf(path);
  // The start line, the other writer's seq 2, the fragment and the full seq 3. Without a newline
  // put after the fragment, the new line would be glued to it and both would be unreadable.
  ASSERT_EQ(lines.size(), 4U);
  EXPECT_EQ(lines[2], itemLine(kRunA, 3, 2).substr(0, 30));  // ended by a newline, left as it was
  EXPECT_EQ((countsOf(path)[{kRunA, 3}]), 1);
}

TEST(RecordStore, RefusesRunsOfAnotherCandidateAndKeepsNothingOfSuchAPost) {
  TempFolder folder;
  std::string path = folder.at("runs.jsonl");
  auto store = openStore(path);
  ASSERT_EQ(put(*store, kJana, {startLine(kRunA, "K-01")}).outcome, StoreResult::Outcome::kStored);
  std::string before = readAll(path);
  struct Case {
    const char* name;
    Holder holder;
    std::vector<std::string> lines;
  };
  // In the last row two good lines come before the bad one, so the whole post has to be judged
  // before anything of it is written.
  const Case cases[] = {
      {"a start line naming another candidate", kPetr, {startLine(kRunB, "K-01")}},
      {"a start line without the candidate", kPetr, {startLine(kRunB, "null")}},
      {"a line of another candidate's run", kPetr, {itemLine(kRunA, 2, 1)}},
      {"a repeat of another candidate's line", kPetr, {startLine(kRunA, "K-01")}},
      {"a run whose start line never came", kJana, {itemLine(kRunB, 2, 1)}},
      {"good lines, then a bad one",
       kPetr,
       {startLine(kRunB, "K-02"), itemLine(kRunB, 2, 1), itemLine(kRunA, 2, 1)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoreResult r = put(*store, c.holder, c.lines);
    EXPECT_EQ(r.outcome, StoreResult::Outcome::kRefused);
    EXPECT_FALSE(r.why.empty());
    // Compares the whole file, so even a partial write would show.
    EXPECT_EQ(readAll(path), before);
  }
  EXPECT_TRUE(store->mayTell(kRunA, kJana));
  EXPECT_FALSE(store->mayTell(kRunA, kPetr));
  // The refused start lines must not have tied the run to a candidate in memory either.
  EXPECT_TRUE(store->mayTell(kRunB, kPetr));  // nothing of it was kept
}

// A disk that fails on demand.
struct FailingDisk {
  // Static, as write and fsync are handed over as plain functions and cannot carry an object. The
  // values outlast a test, so whoever sets them must set them back to 0.
  static inline int writeError = 0;
  static inline int fsyncError = 0;
  static ssize_t write(int fd, const void* data, std::size_t size) {
    // A caller that goes on with the rest gets half each time until one byte is left, and that
    // fails: of 8 bytes, 4, 2 and 1 go out and the last one gives the error.
    if (writeError != 0) {
      // Half of it goes out first, as on a disk that fills up.
      if (size > 1 && ::write(fd, data, size / 2) > 0) return static_cast<ssize_t>(size / 2);
      errno = writeError;
      return -1;
    }
    return ::write(fd, data, size);
  }
  static int fsync(int fd) {
    // Fails without touching what was written: the lines may already stand in the file although
    // the store must report a fault.
    if (fsyncError != 0) {
      errno = fsyncError;
      return -1;
    }
    return ::fsync(fd);
  }
};

TEST(RecordStore, AFailedWriteOrFsyncIsAFaultAndTheLinesAreWrittenAgainWhenTheyComeAgain) {
  TempFolder folder;
  std::string path = folder.at("runs.jsonl");
  auto store = openStore(path, {FailingDisk::write, FailingDisk::fsync});
  ASSERT_EQ(put(*store, kJana, {startLine(kRunA, "K-01")}).outcome, StoreResult::Outcome::kStored);
  struct Case {
    const char* name;
    int writeError, fsyncError;
  };
  const Case cases[] = {{"a full disk", ENOSPC, 0}, {"a failed fsync", 0, EIO}};
  // Moves on by two for each case, giving seqs 2 and 3, then 4 and 5, so the second case does not
  // meet repeats from the first.
  int item = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = {itemLine(kRunA, item + 1, item),
                                      itemLine(kRunA, item + 2, item + 1)};
    FailingDisk::writeError = c.writeError;
    FailingDisk::fsyncError = c.fsyncError;
    StoreResult failed = put(*store, kJana, lines);
    // Set back before the retry, which needs a working disk.
    FailingDisk::writeError = FailingDisk::fsyncError = 0;
    EXPECT_EQ(failed.outcome, StoreResult::Outcome::kFault);
    EXPECT_FALSE(failed.why.empty());
    // The page posts them again: they are written (again), never taken for
    // repeats of what may not be on the disk.
    StoreResult retried = put(*store, kJana, lines);
    EXPECT_EQ(retried.outcome, StoreResult::Outcome::kStored);
    EXPECT_EQ(retried.written, 2U);
    // Once stored without a fault, the same lines do count as repeats.
    EXPECT_EQ(put(*store, kJana, lines).repeats, 2U);
    auto counts = countsOf(path);
    // At least once, not exactly once: after a failed fsync the first copy may be in the file
    // already when the retry adds another.
    EXPECT_GE((counts[{kRunA, static_cast<std::uint32_t>(item + 1)}]), 1);
    EXPECT_GE((counts[{kRunA, static_cast<std::uint32_t>(item + 2)}]), 1);
    item += 2;
  }
}

TEST(RecordStore, ARecordDeletedMeanwhileIsAFault) {
  TempFolder folder;
  std::string path = folder.at("runs.jsonl");
  auto store = openStore(path);
  ASSERT_EQ(put(*store, kJana, {startLine(kRunA, "K-01")}).outcome, StoreResult::Outcome::kStored);
  // On POSIX the open file lives on without its name, and writes to it would still succeed while
  // nobody could find the lines. The store has to notice this and report it.
  ASSERT_EQ(unlink(path.c_str()), 0);
  EXPECT_EQ(put(*store, kJana, {itemLine(kRunA, 2, 1)}).outcome, StoreResult::Outcome::kFault);
}

TEST(RecordStore, RefusesToOpenWhatIsNoFile) {
  TempFolder folder;
  std::string error;
  // The empty name stands for the folder itself. Further down, the parent folder is missing, and
  // opening must fail rather than create it.
  EXPECT_FALSE(RecordStore::open(folder.at(""), error));
  EXPECT_NE(error.find("nelze otevrit"), std::string::npos);
  EXPECT_FALSE(RecordStore::open(folder.at("missing/runs.jsonl"), error));
}

TEST(RecordStore, ManyPostsAtOnceKeepEveryLineExactlyOnce) {
  TempFolder folder;
  std::string path = folder.at("runs.jsonl");
  auto store = openStore(path);
  constexpr int kPages = 16, kItems = 20;
  std::vector<std::thread> pages;
  for (int p = 0; p < kPages; ++p) {
    // p is captured by value because the loop changes it; the store and the path are shared, and
    // the joins below keep them alive long enough.
    pages.emplace_back([&, p] {
      // Adding p to a number of twelve digits keeps the last group of the run id at its full
      // length.
      std::string run = "cccccccc-0000-4000-8000-" + std::to_string(100000000000 + p);
      Holder me{"K-" + std::to_string(p)};
      // The start line goes first, as lines of a run without one are refused.
      put(*store, me, {startLine(run, *me.candidate)});
      // Every line sent twice, as a page whose answer got lost resends.
      for (int i = 1; i <= kItems; ++i) {
        for (int twice = 0; twice < 2; ++twice) {
          EXPECT_EQ(put(*store, me, {itemLine(run, i + 1, i)}).outcome,
                    StoreResult::Outcome::kStored);
        }
      }
    });
  }
  // The file is read only after all threads have finished.
  for (std::thread& t : pages) t.join();
  auto counts = countsOf(path);
  // 16 pages with one start line and 20 items each make 336 different lines, out of 656 posts.
  EXPECT_EQ(counts.size(), static_cast<std::size_t>(kPages * (kItems + 1)));
  for (const auto& [key, count] : counts) EXPECT_EQ(count, 1) << key.first << " " << key.second;
  // countsOf skips unreadable lines, so equal totals also rule out lines torn or mixed by two
  // threads.
  EXPECT_EQ(linesOf(path).size(), counts.size());
}

TEST(RecordStore, SnapshotTellsWhatTheRecordHoldsOfEachRun) {
  TempFolder folder;
  std::string path = folder.at("runs.jsonl");
  auto store = openStore(path);
  put(*store, kJana,
      {startLine(kRunA, "K-01"), itemLine(kRunA, 2, 1), itemLine(kRunA, 3, 2),
       endLine(kRunA, 4, "finished", 2)});
  std::vector<RunSnapshot> runs = store->snapshot();
  ASSERT_EQ(runs.size(), 1U);
  EXPECT_EQ(runs[0].run, kRunA);
  EXPECT_EQ(runs[0].state.candidate, "K-01");
  EXPECT_EQ(runs[0].state.answered, 2);
  // The number of the item, not its seq, which is 3 for this line.
  EXPECT_EQ(runs[0].state.lastItem, 2);
  EXPECT_TRUE(runs[0].state.ended);
  EXPECT_EQ(runs[0].state.how, "finished");
  EXPECT_EQ(runs[0].state.score, 2);
  // Taken from the receipt time that put hands over, not from the time in the start line.
  EXPECT_EQ(runs[0].state.firstReceived, "2026-12-31T09:00:04.123Z");
}

}  // namespace
}  // namespace dozovu::serve
