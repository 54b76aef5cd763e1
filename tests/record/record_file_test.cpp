/*
 * Runs RecordFile, which appends newline-ended records to a regular file, against real files,
 * locks and processes in a directory of its own for each test. The tests follow a record's life:
 * open accepts a path or gives a reason, append writes lines or holds them while another open file
 * has the flock, and retry, finish or the signal handler puts the held ones in place. A fault ends
 * the writing for good, while a notice reports a change that lost nothing. Locks and descriptors
 * belong to the whole process or to an open file, so the order of fork, open, lock and release
 * matters throughout. The exact Czech messages are part of what is checked.
 */
#include "record/record_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "record/signal_line.h"
#include "testkit/scratch_dir.h"

namespace dozovu::record {
namespace {

// The directory is held in an optional so that it is made in SetUp and dropped in TearDown; path()
// may be used only between the two.
class RecordFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.emplace("record-file");
    chmod(dir_->path().c_str(), 0755);  // an unprivileged user may look inside
  }
  void TearDown() override { dir_.reset(); }
  std::string path(const char* name) const { return *dir_ / name; }
  // A file that cannot be opened reads as an empty string, just like an empty one, so a comparison
  // with "" does not prove that the file exists.
  static std::string contents(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::optional<testkit::ScratchDir> dir_;
};

TEST_F(RecordFileTest, BadPathsAreRefusedAtOnceWithTheReason) {
  mkdir(path("folder").c_str(), 0755);
  // With no reader, a plain blocking open for writing would wait here without end, so this case
  // also checks that the refusal comes back at all.
  mkfifo(path("fifo").c_str(), 0600);
  mkfifo(path("fifo-read").c_str(), 0600);
  std::ofstream(path("plain")) << "x";
  // A FIFO that someone reads opens, and is refused by what it is.
  int reader = ::open(path("fifo-read").c_str(), O_RDONLY | O_NONBLOCK);
  // The read end opens without a writer thanks to O_NONBLOCK. It has to stay open until the loop
  // is over: closed earlier, "fifo-read" would become the same case as "fifo".
  ASSERT_GE(reader, 0);
  struct Case {
    std::string path;
    const char* reason;
  };
  // Each reason is compared as part of the whole message, so a changed wording has to be changed
  // here too. The name of 300 letters is over the 255 bytes that Linux filesystems commonly allow.
  const Case cases[] = {
      {path("folder"), "je to slozka, ne soubor"},
      {path("missing/run.jsonl"), "slozka, ve ktere ma byt, neexistuje"},
      {path("plain/run.jsonl"), "cast cesty neni slozka"},
      {path("fifo"), "neni to obycejny soubor"},
      {path("fifo-read"), "neni to obycejny soubor"},
      {"/dev/null", "neni to obycejny soubor"},
      {"", "prazdna cesta"},
      // A name that ends in a slash names a folder, and says so.
      {path("plain") + "/", "cesta konci lomitkem, ale je to soubor, ne slozka"},
      {path("nothing") + "/", "cesta konci lomitkem, chybi v ni nazev souboru"},
      {path("folder") + "/", "je to slozka, ne soubor"},
      {path(std::string(300, 'x').c_str()), "nazev souboru je prilis dlouhy"},
      // Files of the kernel's own filesystems take writes and keep nothing.
      {"/proc/self/comm", "soubor patri jadru systemu (/proc, /sys), ne disku"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string error;
    EXPECT_EQ(RecordFile::open(c.path, error), nullptr);
    EXPECT_EQ(error, "dozovu: zaznam '" + c.path + "' nelze otevrit: " + c.reason + ".");
  }
  close(reader);
  // The refused paths that pass through this file must not have truncated or changed it.
  EXPECT_EQ(contents(path("plain")), "x");
}

TEST_F(RecordFileTest, PathInTheMessageCannotSteerTheTerminal) {
  std::string error;
  // ESC ] 0 ; starts the sequence that sets a terminal's title and BEL ends it. The folder does
  // not exist, so the path is sure to reach the message, where each of the two control bytes
  // becomes one '?' and the printable rest stays.
  EXPECT_EQ(RecordFile::open(path("missing/\x1b]0;x\a"), error), nullptr);
  EXPECT_EQ(error.find('\x1b'), std::string::npos) << error;
  EXPECT_NE(error.find("missing/?]0;x?'"), std::string::npos) << error;
}

TEST_F(RecordFileTest, WithoutWritePermissionForAnUnprivilegedUser) {
  std::ofstream(path("locked")) << "";
  chmod(path("locked").c_str(), 0444);
  // As root everything is writable: the check runs as nobody.
  pid_t child = fork();
  // Giving up root cannot be undone, so it is done in a child and the test process keeps its
  // rights for the tests after it.
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group goes first: once the user is no longer root, setgid would be refused. When the
    // tests already run unprivileged nothing is switched, as mode 0444 denies writing even to the
    // owner.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(90);
    std::string error;
    bool refused = RecordFile::open(path("locked"), error) == nullptr;
    bool named =
        error == "dozovu: zaznam '" + path("locked") + "' nelze otevrit: chybi pravo zapisu.";
    // _exit skips the destructors and the rest of the test run, which belong to the parent; the
    // result goes back as the exit code alone.
    _exit(refused && named ? 0 : 91);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "90: could not become nobody, 91: opened or wrong message";
}

TEST_F(RecordFileTest, CreatedForTheAdministratorOnlyAndAppendedTo) {
  std::string error;
  {
    // The inner block closes the record before the file is looked at and opened again, so the
    // second block stands for a later run.
    auto file = RecordFile::open(path("new.jsonl"), error);
    ASSERT_NE(file, nullptr) << error;
    EXPECT_TRUE(file->append("{\"a\":1}"));
  }
  struct stat st {};
  ASSERT_EQ(stat(path("new.jsonl").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  {
    auto file = RecordFile::open(path("new.jsonl"), error);
    ASSERT_NE(file, nullptr) << error;
    EXPECT_TRUE(file->append("{\"b\":2}"));
    EXPECT_EQ(file->fault(), "");
  }
  // Both lines are there, so the second open did not truncate, and the newline after each comes
  // from append, not from the caller.
  EXPECT_EQ(contents(path("new.jsonl")), "{\"a\":1}\n{\"b\":2}\n");

  // Someone else's mode stays as it was.
  std::ofstream(path("shared.jsonl")) << "old\n";
  chmod(path("shared.jsonl").c_str(), 0640);
  // The object returned is dropped at once; opening alone must leave 0640 and not tighten it to
  // the 0600 of a new file.
  ASSERT_NE(RecordFile::open(path("shared.jsonl"), error), nullptr);
  ASSERT_EQ(stat(path("shared.jsonl").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(RecordFileTest, RunsAppendingAtOnceNeverMixTheirLines) {
  constexpr int kWriters = 4;
  constexpr int kLines = 100;
  constexpr std::size_t kLength = 3000;  // beyond a pipe's atomic size
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::string error;
      // Opened after the fork on purpose: flock belongs to the open file, so a descriptor
      // inherited from the parent would share one lock among all the writers and keep none of them
      // out.
      auto file = RecordFile::open(path("shared.jsonl"), error);
      if (!file) _exit(1);
      for (int i = 0; i < kLines; ++i) {
        // Each writer fills its lines with one letter, writer 2 with 'c' for example, so any
        // mixing shows inside a line. True also covers a line that is merely held for now.
        if (!file->append(std::string(kLength, static_cast<char>('a' + w)))) _exit(2);
      }
      // Lines held while another writer had the lock go in at the end.
      file->finish();
      if (!file->fault().empty()) _exit(3);
      _exit(0);
    }
    children.push_back(child);
  }
  for (pid_t c : children) {
    int status = 0;
    waitpid(c, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::istringstream in(contents(path("shared.jsonl")));
  std::string line;
  int count[kWriters] = {};
  while (std::getline(in, line)) {
    // A line cut or joined to another shows up as a wrong length. Passing this also makes line[0]
    // below valid.
    ASSERT_EQ(line.size(), kLength);
    ASSERT_EQ(line.find_first_not_of(line[0]), std::string::npos) << "a line mixes two writers";
    // The letter leads back to the writer: 'd' - 'a' is 3, the last index of count.
    ++count[line[0] - 'a'];
  }
  // Exactly 100 for each writer means that no line was lost and none was written twice.
  for (int w = 0; w < kWriters; ++w) EXPECT_EQ(count[w], kLines) << w;
}

}  // namespace
}  // namespace dozovu::record

namespace dozovu::record {
namespace {

TEST_F(RecordFileTest, ALineCutShortByAnEarlierRunIsEndedFirst) {
  // The temporary stream is closed, and so flushed, at the end of this statement, before open
  // looks at the last byte. The text ends without a newline, as after a write that was cut short.
  std::ofstream(path("torn.jsonl")) << "{\"record\":\"start\"}\n{\"record\":\"it";
  std::string error;
  auto file = RecordFile::open(path("torn.jsonl"), error);
  ASSERT_NE(file, nullptr) << error;
  EXPECT_TRUE(file->append("{\"b\":2}"));
  // The broken piece is kept as it was and gets just its newline; without that, the new record
  // would be glued to it and both would be unreadable.
  EXPECT_EQ(contents(path("torn.jsonl")), "{\"record\":\"start\"}\n{\"record\":\"it\n{\"b\":2}\n");
  // A whole file gets nothing extra.
  file.reset();
  file = RecordFile::open(path("torn.jsonl"), error);
  ASSERT_NE(file, nullptr) << error;
  EXPECT_TRUE(file->append("{\"c\":3}"));
  EXPECT_EQ(contents(path("torn.jsonl")),
            "{\"record\":\"start\"}\n{\"record\":\"it\n{\"b\":2}\n{\"c\":3}\n");
}

TEST_F(RecordFileTest, AFileDeletedOrReplacedDuringTheRunIsAFault) {
  struct Case {
    const char* name;
    bool replace;
  };
  for (const Case& c : {Case{"deleted", false}, Case{"replaced", true}}) {
    SCOPED_TRACE(c.name);
    std::string error;
    auto file = RecordFile::open(path("gone.jsonl"), error);
    ASSERT_NE(file, nullptr) << error;
    ASSERT_TRUE(file->append("{}"));
    file->checkStillThere();
    EXPECT_EQ(file->fault(), "") << "still there";
    // Linux removes the name while the open descriptor keeps the file alive, so writes would go on
    // succeeding into a file nobody can find. That is why the path has to be checked apart from
    // the writes.
    std::filesystem::remove(path("gone.jsonl"));
    // The new file has the same content as the record, so neither its existence nor its size tells
    // them apart, only its identity does.
    if (c.replace) std::ofstream(path("gone.jsonl")) << "{}\n";
    file->checkStillThere();
    EXPECT_NE(file->fault().find("smazan nebo nahrazen"), std::string::npos) << file->fault();
    EXPECT_FALSE(file->append("{}")) << "nothing more after a fault";
    // Clears the replacement so that the next case starts from no file; remove takes a missing one
    // without an error.
    std::filesystem::remove(path("gone.jsonl"));
  }
}

TEST_F(RecordFileTest, AFullFileIsAFaultAndTakesNothingMore) {
  // /dev/full refuses every write with ENOSPC, as a full disk does; the
  // file itself is refused for being a device, so its descriptor is used
  // through a regular file's object.
  std::string error;
  auto file = RecordFile::open(path("full.jsonl"), error);
  ASSERT_NE(file, nullptr) << error;
  int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  // dup2 puts the device behind the same descriptor number, so the object goes on using its fd
  // without noticing the change.
  ASSERT_GE(dup2(full, file->fd()), 0);
  close(full);
  EXPECT_FALSE(file->append("{\"a\":1}"));
  EXPECT_NE(file->fault().find("na disku neni misto"), std::string::npos) << file->fault();
  EXPECT_FALSE(file->append("{\"b\":2}"));
}

}  // namespace
}  // namespace dozovu::record

namespace dozovu::record {
namespace {

TEST_F(RecordFileTest, CreatedWithMode0600WhateverTheUmask) {
  // With mask 0777 a file created with 0600 would end up with mode 0, and with 0077 it would keep
  // 0600; the first case therefore needs the mode to be set apart from the creation.
  for (mode_t mask : {0777, 0077, 0002, 0}) {
    SCOPED_TRACE(mask);
    const mode_t before = umask(mask);
    std::string error;
    // to_string prints the mask in decimal, so 0777 gives umask-511.jsonl; what counts is that
    // each case gets a new file.
    std::string name = path(("umask-" + std::to_string(mask) + ".jsonl").c_str());
    auto file = RecordFile::open(name, error);
    // The umask belongs to the whole process. It is put back before the first ASSERT, which could
    // leave the test and pass the mask on to later ones.
    umask(before);
    ASSERT_NE(file, nullptr) << error;
    EXPECT_TRUE(file->append("{}"));
    struct stat st {};
    ASSERT_EQ(stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
}

// Another process's lock on the record (flock, as runs lock around each
// line): another open file of the same file here stands for it.
class OtherLock {
 public:
  // O_CREAT lets the lock exist before the record was ever opened. A read-only descriptor is
  // enough for an exclusive flock, and the call waits until the lock is granted.
  explicit OtherLock(const std::string& path)
      : fd_(::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600)) {
    EXPECT_EQ(flock(fd_, LOCK_EX), 0);
  }
  // Closing the descriptor also drops the lock, so a test that never calls release() still frees
  // it at the end of the block.
  ~OtherLock() { close(fd_); }
  // A copy would close the same descriptor twice, and the first close would already let the lock
  // go.
  OtherLock(const OtherLock&) = delete;
  OtherLock& operator=(const OtherLock&) = delete;
  void release() { flock(fd_, LOCK_UN); }

 private:
  int fd_;
};

// A clock the test moves.
struct TestClock {
  Nanos at = 0;
  // The function returned points at this object, so the clock must outlive the RecordFile that
  // uses it; the tests declare it before the file for that reason.
  std::function<Nanos()> fn() {
    return [this] { return at; };
  }
};
constexpr Nanos kSecond = 1'000'000'000;

TEST_F(RecordFileTest, ALockHeldBeforeTheStartIsWaitedForAMomentOnly) {
  std::string error;
  {
    OtherLock other(path("locked.jsonl"));
    // A fifth of a second, 200 ms, is waited in real time, and the lock is not released within it.
    EXPECT_EQ(RecordFile::open(path("locked.jsonl"), error, {.atOpen = kSecond / 5}), nullptr);
    EXPECT_EQ(error, "dozovu: zaznam '" + path("locked.jsonl") +
                         "' nelze otevrit: soubor ma zamceny jiny program.");
  }
  // Let go within the moment: the run starts.
  OtherLock other(path("soon.jsonl"));
  std::thread letGo([&other] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    other.release();
  });
  auto file = RecordFile::open(path("soon.jsonl"), error, {.atOpen = 10 * kSecond});
  // Joined before the ASSERT: leaving the test with a thread still joinable would end the whole
  // process.
  letGo.join();
  ASSERT_NE(file, nullptr) << error;
}

// During the run the screen never waits for the lock: the lines are held
// in order and put in place at the next line or retry once it is free.
TEST_F(RecordFileTest, ALockHeldDuringTheRunHoldsTheLinesInOrder) {
  std::string error;
  TestClock clock;
  auto file = RecordFile::open(path("held.jsonl"), error, {.now = clock.fn()});
  ASSERT_NE(file, nullptr) << error;
  {
    OtherLock other(path("held.jsonl"));
    // True means that the line was accepted, not that it is in the file; the empty contents below
    // show the difference.
    EXPECT_TRUE(file->append("{\"a\":1}"));
    clock.at = 3 * kSecond;
    EXPECT_TRUE(file->append("{\"b\":2}"));
    EXPECT_TRUE(file->holdsLines());
    EXPECT_EQ(contents(path("held.jsonl")), "");
    file->retry();
    EXPECT_TRUE(file->holdsLines()) << "still locked";
    other.release();
    file->retry();
    EXPECT_FALSE(file->holdsLines());
    EXPECT_EQ(contents(path("held.jsonl")), "{\"a\":1}\n{\"b\":2}\n");
  }
  {
    OtherLock other(path("held.jsonl"));
    EXPECT_TRUE(file->append("{\"c\":3}"));
    other.release();
    // No retry comes between the release and this call, so append itself has to write the held
    // line before its own.
    EXPECT_TRUE(file->append("{\"d\":4}")) << "the held line goes first";
  }
  EXPECT_EQ(contents(path("held.jsonl")), "{\"a\":1}\n{\"b\":2}\n{\"c\":3}\n{\"d\":4}\n");
  EXPECT_EQ(file->fault(), "");
}

TEST_F(RecordFileTest, ALockHeldOverTenSecondsIsAFault) {
  std::string error;
  TestClock clock;
  auto file = RecordFile::open(path("stuck.jsonl"), error, {.now = clock.fn()});
  ASSERT_NE(file, nullptr) << error;
  OtherLock other(path("stuck.jsonl"));
  // The clock reads 0 when this line is held, so the times set below are also the length of the
  // wait.
  EXPECT_TRUE(file->append("{\"a\":1}"));
  clock.at = 9 * kSecond;
  file->retry();
  EXPECT_EQ(file->fault(), "") << "ten seconds are allowed";
  // One nanosecond over the limit, the least that must count as too long.
  clock.at = 10 * kSecond + 1;
  file->retry();
  EXPECT_EQ(file->fault(), "dozovu: zaznam '" + path("stuck.jsonl") +
                               "': soubor mel zamceny jiny program dele nez 10 s, radky behu od "
                               "te doby se ztratily.");
  EXPECT_FALSE(file->holdsLines());
  EXPECT_FALSE(file->append("{\"b\":2}"));
  other.release();
  file->retry();
  // The lock is free by now, yet the fault stays: a line written after the lost ones would make
  // the record look complete.
  EXPECT_EQ(contents(path("stuck.jsonl")), "") << "nothing after the hole";
}

// At the end of the run the lines held wait for the lock as long as the
// patience has left, then are put in place; a signal meanwhile writes them
// with its line.
TEST_F(RecordFileTest, HeldLinesAtTheEndAndOnASignal) {
  std::string error;
  {
    auto file = RecordFile::open(path("end.jsonl"), error);
    ASSERT_NE(file, nullptr) << error;
    OtherLock other(path("end.jsonl"));
    EXPECT_TRUE(file->append("{\"a\":1}"));
    std::thread letGo([&other] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      other.release();
    });
    // finish() blocks until the other thread lets go after about 50 ms, well within the patience,
    // so the line is in place when it returns.
    file->finish();
    letGo.join();
    EXPECT_FALSE(file->holdsLines());
    EXPECT_EQ(file->fault(), "");
  }
  EXPECT_EQ(contents(path("end.jsonl")), "{\"a\":1}\n");
  {
    TestClock clock;
    auto file = RecordFile::open(path("end.jsonl"), error, {.now = clock.fn()});
    ASSERT_NE(file, nullptr) << error;
    OtherLock other(path("end.jsonl"));
    EXPECT_TRUE(file->append("{\"b\":2}"));
    // Hands over the line to be written if a signal comes. The handler's function takes no
    // argument, so it finds this line and the held ones through state outside the object.
    file->prepareLast("{\"end\":3}");
    // Called directly instead of raising a signal. The other lock is still held here, and "b"
    // standing before "end" in the file shows that the held line is written ahead of the prepared
    // one.
    signal_line::writeFromHandler();
    // Withdraws the prepared line; the handler is called twice more below and "end" must still
    // appear just once.
    file->clearLast();
  }
  EXPECT_EQ(contents(path("end.jsonl")), "{\"a\":1}\n{\"b\":2}\n{\"end\":3}\n");
  {
    // The run over (nothing more to prepare), its last lines still held.
    auto file = RecordFile::open(path("end.jsonl"), error);
    ASSERT_NE(file, nullptr) << error;
    OtherLock other(path("end.jsonl"));
    EXPECT_TRUE(file->append("{\"c\":4}"));
    // Clearing the last line must not cut the held ones off from the handler: "c" still has to
    // reach the file.
    file->clearLast();
    signal_line::writeFromHandler();
  }
  signal_line::writeFromHandler();  // the file gone: nothing
  EXPECT_EQ(contents(path("end.jsonl")), "{\"a\":1}\n{\"b\":2}\n{\"end\":3}\n{\"c\":4}\n");
}

// Renamed during the run (log rotation): every line is in the same file
// under its new name, which is no fault, and the notice says where.
TEST_F(RecordFileTest, ARenamedRecordSaysWhereItsLinesWent) {
  struct Case {
    const char* name;
    bool newFileAtTheOldName;
  };
  for (const Case& c : {Case{"renamed", false}, Case{"rotated, a new file in its place", true}}) {
    SCOPED_TRACE(c.name);
    std::string error;
    auto file = RecordFile::open(path("rot.jsonl"), error);
    ASSERT_NE(file, nullptr) << error;
    ASSERT_TRUE(file->append("{\"a\":1}"));
    // A rename keeps the file itself, so the open descriptor goes on writing to it and "b" lands
    // under the new name.
    std::filesystem::rename(path("rot.jsonl"), path("rot.jsonl.1"));
    // The old name now leads to another file, as in the replaced case above, but here the record
    // still has a name of its own, which makes it a notice and not a fault.
    if (c.newFileAtTheOldName) std::ofstream(path("rot.jsonl")) << "";
    ASSERT_TRUE(file->append("{\"b\":2}"));
    file->checkStillThere();
    EXPECT_EQ(file->fault(), "") << "no line was lost";
    // The old path appears as it was given to open, the new one with its symbolic links resolved,
    // hence canonical() for that part alone.
    EXPECT_EQ(file->notice(), "dozovu: zaznam '" + path("rot.jsonl") +
                                  "' byl behem testu prejmenovan; jeho radky jsou v souboru '" +
                                  std::filesystem::canonical(path("rot.jsonl.1")).string() + "'.");
    EXPECT_EQ(contents(path("rot.jsonl.1")), "{\"a\":1}\n{\"b\":2}\n");
    std::filesystem::remove(path("rot.jsonl"));
    std::filesystem::remove(path("rot.jsonl.1"));
  }
}

}  // namespace
}  // namespace dozovu::record
