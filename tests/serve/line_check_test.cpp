/*
 * Checks how a single line of the record is judged and which facts are read from it. checkLine
 * gets the text and where it came from, returns an empty string for a line it takes or the reason
 * for one it refuses, and fills a LineFacts. One test sends a table of good and bad lines through
 * it and looks for a part of the reason; the other reads the facts of good lines. The origin
 * matters because a receipt time is accepted in a stored line and refused in a posted one.
 */
#include "serve/line_check.h"

#include <gtest/gtest.h>

#include "serve_fixture.h"

namespace dozovu::serve {
namespace {

using testing::itemLine;
using testing::startLine;

// Has the form of a UUID, though the check does not insist on it: the lines written out by hand
// use the run id "a1".
const std::string kRun = "0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9";

struct LineCase {
  const char* name;
  // A std::string, as several rows are put together at run time, cut with substr or filled with
  // repeated characters.
  std::string line;
  LineOrigin origin;
  const char* problem;  // a part of the reason; nullptr: taken
};

TEST(LineCheck, TakesRecordLinesOfFormatTwoAndThreeOnly) {
  // Several rows sit just past a limit: seq 0 and 100001, a run id of 101 characters, and 16400
  // typed characters, which alone exceed 16 KiB (16384 bytes). The run id with a quote is escaped
  // properly, so it is valid JSON and must fail for its id instead. Only start lines carry a
  // format here; an item line of format 1 is known by its missing seq.
  const LineCase cases[] = {
      // Taken.
      {"start, format 3", startLine(kRun, "K-01"), LineOrigin::kPosted, nullptr},
      {"start without candidate", startLine(kRun, "null"), LineOrigin::kPosted, nullptr},
      {"start, format 2", R"({"record":"start","format":2,"run":"a1","seq":1,"candidate":"K-01"})",
       LineOrigin::kPosted, nullptr},
      {"item", itemLine(kRun, 2, 1), LineOrigin::kPosted, nullptr},
      {"pause", R"({"record":"pause","run":"a1","seq":3,"cause":"hidden","at":1.5,"seconds":2})",
       LineOrigin::kPosted, nullptr},
      {"end", R"({"record":"end","run":"a1","seq":4,"how":"left","score":null})",
       LineOrigin::kPosted, nullptr},
      {"blank after the object", itemLine(kRun, 2, 1) + "  \r", LineOrigin::kPosted, nullptr},
      {"stored, with its receipt",
       R"({"record":"item","run":"a1","seq":2,"item":3,"received":"2026-12-31T09:00:00.000Z"})",
       LineOrigin::kStored, nullptr},
      // Not JSON, or not one object.
      {"empty", "", LineOrigin::kPosted, "JSON"},
      {"not JSON", "hello", LineOrigin::kPosted, "JSON"},
      {"an array", "[1,2]", LineOrigin::kPosted, "objekt"},
      {"cut short", itemLine(kRun, 2, 1).substr(0, 40), LineOrigin::kPosted, "JSON"},
      {"two objects", itemLine(kRun, 2, 1) + itemLine(kRun, 3, 2), LineOrigin::kPosted, "zbylo"},
      {"a bad value deeper in", R"({"record":"item","run":"a1","seq":2,"picks":[{"entry":tru}]})",
       LineOrigin::kPosted, "JSON"},
      {"invalid UTF-8", "{\"record\":\"item\",\"run\":\"a1\",\"seq\":2,\"typed\":\"\xff\"}",
       LineOrigin::kPosted, "JSON"},
      // Not a record line.
      {"no kind", R"({"run":"a1","seq":1})", LineOrigin::kPosted, "record"},
      {"unknown kind", R"({"record":"note","run":"a1","seq":1})", LineOrigin::kPosted, "druh"},
      {"no run", R"({"record":"item","seq":2})", LineOrigin::kPosted, "run"},
      {"run id with a quote", R"({"record":"item","run":"a\"b","seq":2})", LineOrigin::kPosted,
       "run"},
      {"run id too long", R"({"record":"item","run":")" + std::string(101, 'a') + R"(","seq":2})",
       LineOrigin::kPosted, "run"},
      {"format 1 (no seq)", R"({"record":"item","run":"a1","item":1})", LineOrigin::kPosted, "seq"},
      {"seq 0", R"({"record":"item","run":"a1","seq":0})", LineOrigin::kPosted, "seq"},
      {"seq negative", R"({"record":"item","run":"a1","seq":-3})", LineOrigin::kPosted, "seq"},
      {"seq a fraction", R"({"record":"item","run":"a1","seq":2.5})", LineOrigin::kPosted, "seq"},
      {"seq too large", R"({"record":"item","run":"a1","seq":100001})", LineOrigin::kPosted, "seq"},
      {"start of format 1", R"({"record":"start","format":1,"run":"a1","seq":1,"candidate":null})",
       LineOrigin::kPosted, "verze"},
      {"start of format 4", R"({"record":"start","format":4,"run":"a1","seq":1,"candidate":null})",
       LineOrigin::kPosted, "verze"},
      {"start without format", R"({"record":"start","run":"a1","seq":1,"candidate":null})",
       LineOrigin::kPosted, "verze"},
      {"start without candidate field", R"({"record":"start","format":3,"run":"a1","seq":1})",
       LineOrigin::kPosted, "candidate"},
      {"candidate read as a formula", startLine(kRun, "=1+1"), LineOrigin::kPosted, "zacinat"},
      {"candidate a number", R"({"record":"start","format":3,"run":"a1","seq":1,"candidate":7})",
       LineOrigin::kPosted, "candidate"},
      {"a key twice", R"({"record":"item","run":"a1","run":"b2","seq":2})", LineOrigin::kPosted,
       "dvakrat"},
      {"a page's own receipt time",
       R"({"record":"item","run":"a1","seq":2,"received":"2026-12-31T09:00:00.000Z"})",
       LineOrigin::kPosted, "received"},
      {"too long",
       R"({"record":"item","run":"a1","seq":2,"typed":")" + std::string(16400, 'x') + R"("})",
       LineOrigin::kPosted, "16 KiB"},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    // New for each row, so no fact of an earlier line can carry over.
    LineFacts facts;
    std::string problem = checkLine(c.line, c.origin, facts);
    if (c.problem == nullptr) {
      EXPECT_EQ(problem, "");
    } else {
      // Also catches a bad line that was taken: the reason is then empty, and no expected part can
      // be found in it.
      EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
  }
}

TEST(LineCheck, GivesWhatTheServerKeepsOfALine) {
  // One object serves all the calls below on purpose, so values left from the line before would
  // show up.
  LineFacts facts;
  ASSERT_EQ(checkLine(startLine(kRun, "K-07", 1), LineOrigin::kPosted, facts), "");
  EXPECT_EQ(facts.kind, LineKind::kStart);
  EXPECT_EQ(facts.run, kRun);
  // A start line is the first of its run, so its seq is 1.
  EXPECT_EQ(facts.seq, 1U);
  EXPECT_EQ(facts.format, 3);
  EXPECT_EQ(facts.candidate, "K-07");
  EXPECT_EQ(facts.started, "2026-12-31T09:00:00Z");

  ASSERT_EQ(checkLine(startLine(kRun, "null", 1), LineOrigin::kPosted, facts), "");
  // The call before had set K-07, so this shows that the old candidate is cleared. A null
  // candidate is a valid start without one, while leaving out the field is refused in the table
  // above.
  EXPECT_FALSE(facts.candidate.has_value());

  // Seq 9 with item 8: the two differ by one because the start line took seq 1. Different numbers
  // also show that the fields are not mixed up.
  ASSERT_EQ(checkLine(itemLine(kRun, 9, 8), LineOrigin::kPosted, facts), "");
  EXPECT_EQ(facts.kind, LineKind::kItem);
  EXPECT_EQ(facts.seq, 9U);
  EXPECT_EQ(facts.item, 8);

  // An end line brings how the run ended and its score, here 41, next to its seq of 90.
  ASSERT_EQ(checkLine(testing::endLine(kRun, 90, "finished", 41), LineOrigin::kPosted, facts), "");
  EXPECT_EQ(facts.kind, LineKind::kEnd);
  EXPECT_EQ(facts.how, "finished");
  EXPECT_EQ(facts.score, 41);
}

}  // namespace
}  // namespace dozovu::serve
