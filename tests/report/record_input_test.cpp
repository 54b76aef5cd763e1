/*
 * Feeds files, a FIFO and pipes to InputFile and LineReader and checks the lines, line numbers and
 * refusals that come back. An input is opened, then begun, and only then is its descriptor given
 * to a LineReader, whose next() is called until it reports the end or an error. Opening and
 * beginning explain a failure through the `why` string passed in. Reading an input twice takes a
 * second begin(), which a pipe allows only after makeRereadable().
 */
#include "report/record_input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "record_fixture.h"
#include "report/record_line.h"

namespace dozovu::report {
namespace {

using Result = LineReader::Result;

class RecordInputTest : public fixture::RecordFiles {
 protected:
  // Every line of a file as the reader gives it: text, or "<overlong>".
  std::vector<std::string> lines(const std::string& path) {
    std::string why;
    std::unique_ptr<InputFile> in = InputFile::open(path, why);
    EXPECT_NE(in, nullptr) << why;
    std::vector<std::string> out;
    // A failed begin() gives an empty list, so the caller sees it as a wrong number of lines.
    if (!in || !in->begin(why)) return out;
    LineReader reader(in->fd());
    std::string_view line;
    for (;;) {
      Result r = reader.next(line);
      // An error ends the loop just as the end does; it shows only as lines missing from the
      // result.
      if (r == Result::kEnd || r == Result::kError) break;
      out.push_back(r == Result::kOverlong ? "<overlong>" : std::string(line));
      // Numbers start at 1, and empty and overlong lines count too: after the third line, whatever
      // it held, the number is 3.
      EXPECT_EQ(reader.lineNumber(), out.size());
    }
    return out;
  }
};

TEST_F(RecordInputTest, LinesAcrossChunksEndsAndLimits) {
  const std::string longLine(kChunkBytes + 1000, 'x');  // spans two chunks, under the limit
  const std::string limit(kMaxLineBytes, 'y');
  // One byte past the longest line accepted; the newline is not part of the length, as the case of
  // the limit shows.
  const std::string over(kMaxLineBytes + 1, 'z');
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
  };
  // A final newline ends a line and does not begin another: "a\n" is one line, while "\n\na\n" is
  // three.
  const Case cases[] = {
      {"empty", "", {}},
      {"one line", "a\n", {"a"}},
      {"no last newline", "a\nb", {"a", "b"}},
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"empty lines kept for the caller", "\n\na\n", {"", "", "a"}},
      {"a line over a chunk", "a\n" + longLine + "\nb\n", {"a", longLine, "b"}},
      {"a line of the limit", limit + "\nb\n", {limit, "b"}},
      {"a line over the limit", "a\n" + over + "\nb\n", {"a", "<overlong>", "b"}},
      {"an overlong last line", "a\n" + over, {"a", "<overlong>"}},
      {"an overlong line of many chunks",
       std::string(5 * kMaxLineBytes, 'q') + "\nb",
       {"<overlong>", "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> got = lines(file("in.jsonl", c.text));
    // Stops here on a difference, since the loop below indexes both lists by the size of one.
    ASSERT_EQ(got.size(), c.lines.size());
    for (std::size_t i = 0; i < got.size(); ++i)
      EXPECT_TRUE(got[i] == c.lines[i]) << "line " << i + 1;
  }
}

TEST_F(RecordInputTest, LinesWithoutTheNeedleAreSkippedAndStillNumbered) {
  // Lines of many chunks; the needle in a few, a backslash in one, one
  // across a chunk boundary, one too long.
  std::vector<std::string> lines;
  std::vector<std::pair<std::uint64_t, std::string>> wanted;  // line number, text
  const std::string filler(150, 'f');
  for (int i = 1; i <= 5000; ++i) {
    std::string line = filler + std::to_string(i);
    if (i == 7 || i == 1999 || i == 5000) line += "-the-needle-";
    if (i == 3001) line += "an \\ escape";
    if (i == 4000) line = std::string(kChunkBytes + 10, 'x') + "-the-needle-";
    if (i == 4500) line = std::string(kMaxLineBytes + 10, 'y') + "-the-needle-";
    lines.push_back(line);
    if (line.find("-the-needle-") != std::string::npos || line.find('\\') != std::string::npos)
      wanted.emplace_back(i, i == 4500 ? "<overlong>" : line);
  }
  std::string path = file("many.jsonl", joined(lines));
  std::string why;
  std::unique_ptr<InputFile> in = InputFile::open(path, why);
  ASSERT_NE(in, nullptr) << why;
  ASSERT_TRUE(in->begin(why)) << why;
  LineReader reader(in->fd());
  reader.skipLinesWithout("-the-needle-");
  std::vector<std::pair<std::uint64_t, std::string>> got;
  std::string_view line;
  for (;;) {
    Result r = reader.next(line);
    if (r == Result::kEnd || r == Result::kError) break;
    // The marker for an overlong line contains neither needle nor backslash, so the filter below
    // has to let it through by name.
    std::string text = r == Result::kOverlong ? "<overlong>" : std::string(line);
    // A line that straddles two chunks is read whole, whatever it holds.
    if (text != "<overlong>" && text.find("-the-needle-") == std::string::npos &&
        text.find('\\') == std::string::npos)
      continue;
    // The reader's own number is kept, as skipped lines never come back here: the second wanted
    // line must still say 1999, not 2.
    got.emplace_back(reader.lineNumber(), text);
  }
  ASSERT_EQ(got.size(), wanted.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(wanted[i].first);
    EXPECT_EQ(got[i].first, wanted[i].first);
    EXPECT_TRUE(got[i].second == wanted[i].second);
  }
}

TEST_F(RecordInputTest, FoldersAndDevicesAreRefused) {
  struct Case {
    std::string path;
    const char* why;  // part of it; "" when the input is read
  };
  std::string fifo = dir_ + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Held open for writing (Linux lets O_RDWR open a FIFO at once), so that
  // opening it for reading does not wait.
  int writer = ::open(fifo.c_str(), O_RDWR);
  ASSERT_GE(writer, 0);
  const Case cases[] = {
      {dir_, "je to slozka"},          {"/dev/zero", "je to zarizeni"},
      {"/dev/null", "je to zarizeni"}, {dir_ + "/missing", "No such file"},
      {file("ok.jsonl", "x\n"), ""},   {fifo, ""},
  };
  // The FIFO is only opened, never read: with a writer open and nothing written, a read would wait
  // forever.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string why;
    std::unique_ptr<InputFile> in = InputFile::open(c.path, why);
    if (*c.why == '\0') {
      ASSERT_NE(in, nullptr) << why;
      EXPECT_NE(in->shown().find("zaznam '"), std::string::npos);
    } else {
      EXPECT_EQ(in, nullptr);
      EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
  }
  ::close(writer);
}

TEST_F(RecordInputTest, APipeIsCopiedToBeReadTwice) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  ASSERT_EQ(write(p[1], "one\ntwo\n", 8), 8);
  // With the write end closed, a reader of the pipe meets the end after the eight bytes instead of
  // waiting for more.
  close(p[1]);
  std::string why;
  std::unique_ptr<InputFile> in = InputFile::open("/dev/fd/" + std::to_string(p[0]), why);
  ASSERT_NE(in, nullptr) << why;
  // The input must go on working from a descriptor of its own once this one is closed.
  close(p[0]);
  EXPECT_FALSE(in->seekable());
  // Done before anything is read, since bytes taken from a pipe cannot be read from it again.
  ASSERT_TRUE(in->makeRereadable(why)) << why;
  EXPECT_TRUE(in->seekable());
  // Both passes must give the same lines from the first on, so begin() has to return to the start;
  // each pass takes a new LineReader.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    ASSERT_TRUE(in->begin(why)) << why;
    LineReader reader(in->fd());
    std::string_view line;
    ASSERT_EQ(reader.next(line), Result::kLine);
    EXPECT_EQ(line, "one");
    ASSERT_EQ(reader.next(line), Result::kLine);
    EXPECT_EQ(line, "two");
    EXPECT_EQ(reader.next(line), Result::kEnd);
  }
}

// Nothing is read between the two calls: the second begin() is refused in itself, even for an
// empty pipe.
TEST_F(RecordInputTest, APipeNotCopiedCannotBeReadTwice) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  close(p[1]);
  std::string why;
  std::unique_ptr<InputFile> in = InputFile::open("/dev/fd/" + std::to_string(p[0]), why);
  ASSERT_NE(in, nullptr) << why;
  close(p[0]);
  EXPECT_TRUE(in->begin(why));
  EXPECT_FALSE(in->begin(why));
  EXPECT_NE(why.find("podruhe"), std::string::npos) << why;
}

}  // namespace
}  // namespace dozovu::report
