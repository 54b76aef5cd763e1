/*
 * Feeds record lines to a RecordReader and checks what comes out: the run summaries in the
 * RunStore, the reader's counters, and the exact text Messages prints. Most tests build lines with
 * Run2, join them into file texts and hand them to readFiles, which makes one pass, settles the
 * store and fills a Read for the checks. Run2 numbers its lines as they are made, so the order of
 * calls on it matters as much as the order of lines in a file. The last two tests go their own
 * way: one compares a piped input with the same text in a file, the other drives Messages directly
 * with a clock the test moves by hand.
 */
#include "report/record_reader.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <thread>

#include "record_fixture.h"

namespace dozovu::report {
namespace {

using fixture::Run2;

// The first pass over some files: the store and what was said.
struct Read {
  RunStore store;
  std::string said;
  std::uint64_t repeats = 0;
  std::uint64_t read = 0;
  std::uint64_t damaged = 0;
};

class RecordReaderTest : public fixture::RecordFiles {
 protected:
  // The files are named f1.jsonl, f2.jsonl and so on in the order given, which is how the expected
  // messages can name them. Results go out through `r` because ASSERT_NE needs a function that
  // returns void; when it fails, it leaves only this function and the calling test goes on.
  void readFiles(const std::vector<std::string>& texts, Read& r) {
    std::vector<std::unique_ptr<InputFile>> inputs;
    int n = 0;
    for (const std::string& text : texts) {
      std::string why;
      inputs.push_back(InputFile::open(file("f" + std::to_string(++n) + ".jsonl", text), why));
      ASSERT_NE(inputs.back(), nullptr) << why;
    }
    char* buffer = nullptr;
    std::size_t size = 0;
    // The stream grows its own buffer, and `buffer` and `size` can be relied on only after a flush
    // or close. So the inner block ends the writers first, then fclose runs, then the text is
    // copied and the buffer freed.
    std::FILE* err = open_memstream(&buffer, &size);
    {
      Messages messages(err);
      RecordReader reader(inputs, r.store, messages);
      AllRuns sink(r.store);
      EXPECT_TRUE(reader.pass(sink, true));
      // The store is settled after the whole pass and before any test looks at a summary. Tests
      // that read a run's state depend on this order.
      r.store.settle();
      r.repeats = reader.repeats();
      r.read = reader.linesRead();
      r.damaged = reader.linesDamaged();
      messages.finish();
    }
    std::fclose(err);
    r.said.assign(buffer, size);
    std::free(buffer);
  }
};

// One whole run of format 2: start, countdown, items 1 to 3 (two right), a
// pause, the end.
std::vector<std::string> wholeRun(const std::string& id) {
  Run2 r(id);
  // A braced list evaluates its elements from left to right, so the seven calls take their numbers
  // in the order written. The same calls as function arguments would have no fixed order.
  return {r.start(),        r.countdown(),   r.item(1, true), r.pause(),
          r.item(2, false), r.item(3, true), r.end()};
}

TEST_F(RecordReaderTest, FilesAreJoinedAndRepeatsCountedOnce) {
  std::vector<std::string> a = wholeRun("aaaa");
  std::vector<std::string> b = wholeRun("bbbb");
  // A copy taken during run bbbb: its first three lines.
  std::vector<std::string> bEarly(b.begin(), b.begin() + 3);
  // Run cccc in format 1: equal lines repeat, two different pauses do not.
  std::vector<std::string> c = {
      R"({"record":"start","format":1,"run":"cccc","version":"1.0.0","candidate":null,"started":"2026-12-01T08:00:00Z","columns":80,"rows":25,"term":null})",
      R"({"record":"item","run":"cccc","item":1,"group":1,"picks":[{"entry":3,"text":"spesne"}],"correct":true,"seconds":3})",
      R"({"record":"pause","run":"cccc","cause":"suspend","at":10,"seconds":4})",
      R"({"record":"pause","run":"cccc","cause":"suspend","at":20,"seconds":4})",
      R"({"record":"end","run":"cccc","how":"break","score":1,"percentage":1.25,"band":1,"rating":"x","testSeconds":30})",
  };
  struct Case {
    const char* name;
    std::vector<std::string> files;
    std::uint64_t repeats;
    std::size_t runs;
  };
  // `repeats` is the number of lines met again: 7 for a run of seven lines given twice, 3 for the
  // early copy in either order, 14 for two such runs, 5 for the format 1 run. The split run has
  // its last four lines read before its first three and must still come out whole, with no repeat.
  const Case cases[] = {
      {"one file", {joined(a)}, 0, 1},
      {"the same file twice", {joined(a), joined(a)}, 7, 1},
      {"a file with itself appended", {joined(a) + joined(a)}, 7, 1},
      {"an early copy and the whole", {joined(bEarly), joined(b)}, 3, 1},
      {"the whole and an early copy", {joined(b), joined(bEarly)}, 3, 1},
      {"two runs in two files, each twice", {joined(a) + joined(b), joined(b) + joined(a)}, 14, 2},
      {"format 1 twice", {joined(c), joined(c)}, 5, 1},
      {"a run split over files",
       {joined({b[3], b[4], b[5], b[6]}), joined({b[0], b[1], b[2]})},
       0,
       1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Read r;
    readFiles(k.files, r);
    EXPECT_EQ(r.repeats, k.repeats);
    ASSERT_EQ(r.store.runs().size(), k.runs);
    for (const RunSummary& run : r.store.runs()) {
      SCOPED_TRACE(std::string(run.id));
      EXPECT_TRUE(run.complete());
      EXPECT_FALSE(run.conflict);
      EXPECT_TRUE(run.hasEnd);
      // Repeated lines must not raise these counts: a run of seven lines has 3 items, 2 of them
      // right, however often it was read.
      EXPECT_EQ(run.itemLines, run.id == "cccc" ? 1 : 3);
      EXPECT_EQ(run.rightLines, run.id == "cccc" ? 1 : 2);
      EXPECT_EQ(run.pauseLines, run.id == "cccc" ? 2u : 1u);
    }
    EXPECT_EQ(r.said, "") << "read alone: nothing to say";
  }
}

TEST_F(RecordReaderTest, DifferentLinesInOnePlaceKeepTheFirst) {
  Run2 one("dddd");
  std::vector<std::string> first = {one.start(), one.item(1, true), one.end()};
  Run2 other("dddd");
  // Same run id and same calls as the first file, so each line falls on a number already taken,
  // but with other content. Such a line is a conflict and not a repeat, which is why repeats stays
  // 0.
  std::vector<std::string> second = {other.start("B-2"), other.item(1, false), other.end()};
  Read r;
  readFiles({joined(first), joined(second)}, r);
  ASSERT_EQ(r.store.runs().size(), 1u);
  const RunSummary& run = r.store.runs()[0];
  EXPECT_TRUE(run.conflict);
  EXPECT_EQ(run.candidate, "A-1");
  EXPECT_EQ(run.rightLines, 1);
  EXPECT_EQ(run.score, 1);
  EXPECT_EQ(r.repeats, 0u);
  // Said once, with the run, where the first difference is.
  EXPECT_EQ(
      r.said,
      "dozovu: zaznam '" + dir_ +
          "/f2.jsonl', radek 1: beh dddd tu ma jiny radek nez na "
          "stejnem miste drive (stejne poradi, druhy zacatek, konec nebo odpoved); plati prvni "
          "precteny.\n");
}

TEST_F(RecordReaderTest, TornAndDamagedLinesMakeTheirRunIncomplete) {
  Run2 e("eeee");
  std::string start = e.start();
  std::string item1 = e.item(1, true);
  // Made whole so that it takes its number, but only its first 50 characters go into the file. The
  // run id is still readable in them, so the damage can be charged to run eeee.
  std::string item2 = e.item(2, true);
  Run2 f("ffff");
  std::vector<std::string> lines = {
      start, f.start(), item1, item2.substr(0, 50), f.item(1, true), "", "   ", f.end(), "junk"};
  Read r;
  readFiles({joined(lines)}, r);
  ASSERT_EQ(r.store.runs().size(), 2u);
  const RunSummary& torn = *r.store.find("eeee");
  EXPECT_TRUE(torn.damaged);
  EXPECT_FALSE(torn.complete());
  EXPECT_FALSE(torn.hasEnd);
  const RunSummary& whole = *r.store.find("ffff");
  EXPECT_TRUE(whole.complete());
  EXPECT_EQ(r.damaged, 2u);
  EXPECT_EQ(r.read, 5u);
  std::string at = "dozovu: zaznam '" + dir_ + "/f1.jsonl', radek ";
  EXPECT_EQ(r.said, at + "4: radek je useknuty (beh eeee, zaznam neuplny), preskocen.\n" + at +
                        "9: neni platny JSON, preskocen.\n");
}

TEST_F(RecordReaderTest, ATornCopyOfALineReadWholeElsewhereMissesNothing) {
  std::vector<std::string> whole = wholeRun("mmmm");
  std::vector<std::string> copy(whole.begin(), whole.begin() + 3);
  copy.push_back(whole[3].substr(0, 40));  // the copy was taken as the line was written
  struct Case {
    const char* name;
    std::vector<std::string> files;
    bool complete;
  };
  // The torn line is the run's fourth. Finding it whole in another file, before or after, makes
  // the loss good. In the last case it is found whole too, but the run has no end line and stays
  // incomplete.
  const Case cases[] = {
      {"the torn copy first", {joined(copy), joined(whole)}, true},
      {"the torn copy last", {joined(whole), joined(copy)}, true},
      {"the torn copy alone", {joined(copy)}, false},
      {"no end line after it", {joined(copy), joined({whole[3], whole[4]})}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Read r;
    readFiles(c.files, r);
    // The torn copy counts as damaged even where its whole line is found.
    EXPECT_EQ(r.damaged, 1u);
    EXPECT_EQ(r.store.find("mmmm")->complete(), c.complete);
  }
}

TEST_F(RecordReaderTest, HolesInTheNumberingAreMissingLines) {
  Run2 g("gggg");
  std::vector<std::string> lines = {g.start(), g.item(1, true)};
  // Each lose() uses up a number without giving a line. Counting from 1, the start is 1, item 1 is
  // 2, 3 and 4 are lost, item 3 is 5 and the end is 6, hence two missing.
  g.lose();
  g.lose();
  lines.push_back(g.item(3, true));
  lines.push_back(g.end());
  Run2 h("hhhh");
  h.lose();  // its start line never arrived
  std::vector<std::string> noStart = {h.item(1, true), h.end()};
  Read r;
  readFiles({joined(lines) + joined(noStart)}, r);
  const RunSummary& gap = *r.store.find("gggg");
  EXPECT_TRUE(gap.gap);
  EXPECT_EQ(gap.missing, 2u);
  EXPECT_FALSE(gap.complete());
  const RunSummary& headless = *r.store.find("hhhh");
  // A hole before the first line present counts as well, so a run without its start is noticed
  // even though the lines it has follow one another.
  EXPECT_TRUE(headless.gap);
  EXPECT_FALSE(headless.hasStart);
  EXPECT_FALSE(headless.complete());
}

TEST_F(RecordReaderTest, SecondStartsEndsAndAnswersAreConflicts) {
  Run2 k("kkkk");
  // Here every line has a number of its own. The conflicts come from a second answer to item 1, a
  // second start and a second end, and the first of each is kept.
  std::vector<std::string> lines = {k.start(),    k.item(1, true), k.item(1, false),
                                    k.start("X"), k.end(),         k.end("break")};
  Read r;
  readFiles({joined(lines)}, r);
  const RunSummary& run = *r.store.find("kkkk");
  EXPECT_TRUE(run.conflict);
  EXPECT_EQ(run.itemLines, 1);
  EXPECT_EQ(run.rightLines, 1);
  EXPECT_EQ(run.candidate, "A-1");
  EXPECT_EQ(run.how, record::Ending::kFinished);
  EXPECT_FALSE(run.gap) << "the conflicting lines still hold their numbers";
}

TEST_F(RecordReaderTest, ManyDamagedLinesAreCountedNotAllNamed) {
  std::string junk;
  for (int i = 0; i < Messages::kNamedDamaged + 5; ++i) junk += "x\n";
  Read r;
  readFiles({junk}, r);
  EXPECT_EQ(r.damaged, static_cast<std::uint64_t>(Messages::kNamedDamaged + 5));
  EXPECT_NE(r.said.find("dozovu: dalsich 5 poskozenych radku nevypsano.\n"), std::string::npos);
  std::size_t lines = 0;
  for (char ch : r.said) lines += ch == '\n';
  // One line for each named damaged line, plus the closing one that counts the other five.
  EXPECT_EQ(lines, static_cast<std::size_t>(Messages::kNamedDamaged + 1));
}

}  // namespace
}  // namespace dozovu::report

namespace dozovu::report {
namespace {

// A large input, or one of unknown size, is parsed on threads in batches:
// what it gives (runs, counts, every message and its order) is what a
// file read line by line gives. Standard input (a pipe: its size unknown)
// against the same lines in a small file.
TEST_F(RecordReaderTest, LinesParsedOnThreadsGiveWhatOneThreadGives) {
  std::string text;
  for (int r = 0; r < 150; ++r) {
    Run2 run("run-" + std::to_string(r));
    std::vector<std::string> lines = {run.start("C-" + std::to_string(r)), run.countdown()};
    // Which items are wrong shifts with the run, but each run has 10 wrong and 20 right among its
    // 30.
    for (int i = 1; i <= 30; ++i) lines.push_back(run.item(i, (i + r) % 3 != 0));
    lines.push_back(run.end());
    // Index 5 is item 4, after the start, the countdown and three items. The repeat is taken from
    // index 3 before anything is inserted further up, so it is always item 2.
    if (r % 7 == 0) lines[5] = lines[5].substr(0, 40);  // torn
    if (r % 11 == 0) lines.push_back(lines[3]);         // repeated
    if (r % 13 == 0) lines.insert(lines.begin() + 4, "{\"record\":\"item\",\"x\":[[[[1]]]]}");
    if (r == 40) lines.push_back(std::string((std::size_t{1} << 20) + 10, 'x'));  // overlong
    if (r == 60) lines.push_back(std::string(std::size_t{1} << 20, 'x'));  // the longest read
    if (r == 70) lines.insert(lines.begin() + 2, std::string((std::size_t{3} << 20), 'y'));
    if (r == 80) lines.insert(lines.begin() + 2, " \t");  // blank
    // Short lines, more of them than a batch holds.
    if (r > 100 && r % 17 == 0) lines.insert(lines.end() - 1, 5000, "[]");
    const char* end = r % 5 == 1 ? "\r\n" : "\n";
    for (const std::string& l : lines) text += l + end;
  }
  // The last run, 149, ends its lines with a bare "\n", so removing one character removes the
  // whole line end. With "\r\n" a "\r" would stay behind.
  text.pop_back();  // the last line without its line end
  auto reportOn = [&](std::vector<std::unique_ptr<InputFile>>& inputs, std::string& said) {
    auto store = std::make_unique<RunStore>();
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* err = open_memstream(&buffer, &size);
    std::string counts;
    {
      Messages messages(err);
      RecordReader reader(inputs, *store, messages);
      AllRuns sink(*store);
      EXPECT_TRUE(reader.pass(sink, true));
      store->settle();
      counts = std::to_string(reader.linesRead()) + " " + std::to_string(reader.linesDamaged()) +
               " " + std::to_string(reader.repeats());
      messages.finish();
    }
    std::fclose(err);
    said.assign(buffer, size);
    std::free(buffer);
    for (const RunSummary& run : store->runs()) {
      // Runs are added in the store's order, so comparing two of these strings checks that order
      // too. A complete run 1 adds " run-1+30/20".
      counts += " " + std::string(run.id) + (run.complete() ? "+" : "-") +
                std::to_string(run.itemLines) + "/" + std::to_string(run.rightLines);
    }
    return counts;
  };

  std::vector<std::unique_ptr<InputFile>> inputs;
  std::string why;
  inputs.push_back(InputFile::open(file("small.jsonl", text), why));
  ASSERT_NE(inputs.back(), nullptr) << why;
  std::string saidAlone;
  std::string alone = reportOn(inputs, saidAlone);

  inputs.clear();
  std::string saidPiped;
  std::string piped;
  {
    // Standard input comes from this pipe only while the object lives, so opening "-" and reading
    // it both happen inside the block.
    fixture::StdinFrom pipe(text);
    inputs.push_back(InputFile::open("-", why));
    piped = reportOn(inputs, saidPiped);
  }

  EXPECT_EQ(piped, alone);
  // Messages name their input, which differs between the two readings. The file's name is replaced
  // by the one for standard input, so that everything else can be compared exactly.
  std::string shown = "zaznam '" + dir_ + "/small.jsonl'";
  for (std::size_t at = 0; (at = saidAlone.find(shown, at)) != std::string::npos;)
    saidAlone.replace(at, shown.size(), "standardni vstup");
  EXPECT_EQ(saidPiped, saidAlone);
  // Equal texts could both lack a message, so two kinds of damage are looked for by name.
  EXPECT_NE(saidPiped.find("radek je delsi nez 1 MiB"), std::string::npos) << saidPiped;
  EXPECT_NE(saidPiped.find("useknuty"), std::string::npos) << saidPiped;
}

}  // namespace
}  // namespace dozovu::report

namespace dozovu::report {
namespace {

// Progress on a terminal: nothing in the first second, then one line
// rewritten at most four times a second, cleared before a message and at
// the end; nothing at all where standard error is no terminal.
TEST(MessagesTest, ProgressOnlyOnATerminalAfterASecondAndCleared) {
  struct Case {
    const char* name;
    bool terminal;
    const char* said;
  };
  // Return to the start of the line and erase to its end. The progress texts end with the same
  // erase, so a shorter one leaves no tail of a longer one.
  const std::string clear = "\r\033[K";
  const std::string first = "\rdozovu: precteno 1 MiB z 4 MiB (25 %)\033[K";
  const std::string later = "\rdozovu: precteno 3 MiB z 4 MiB (75 %)\033[K";
  const std::string unknown = "\rdozovu: precteno 3 MiB\033[K";
  // Kept in a named string because the case below holds only a pointer into it.
  const std::string onTerminal = first + later + clear + "dozovu: zprava\n" + unknown + clear;
  const Case cases[] = {
      {"a terminal", true, onTerminal.c_str()},
      {"a file or a pipe", false, "dozovu: zprava\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The clock, in milliseconds, read by the lambda through a reference. Messages starts at 5000:
    // 5999 is too early, 6000 prints 25 %, 6249 is too soon after that, 6250 prints 75 %. At 7250
    // the total is 0, so no percentage is shown.
    std::int64_t now = 5000;
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* err = open_memstream(&buffer, &size);
    {
      Messages m(err, c.terminal, [&] { return now; });
      constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
      now += 999;
      m.progress(kMiB, 4 * kMiB);  // within the first second: nothing
      now += 1;
      m.progress(kMiB, 4 * kMiB);
      now += 249;
      m.progress(2 * kMiB, 4 * kMiB);  // too soon after
      now += 1;
      m.progress(3 * kMiB, 4 * kMiB);
      m.say("zprava");
      now += 1000;
      m.progress(3 * kMiB, 0);  // standard input: no total
      m.finish();
    }
    std::fclose(err);
    EXPECT_EQ(std::string(buffer, size), c.said);
    std::free(buffer);
  }
}

}  // namespace
}  // namespace dozovu::report
