/*
 * Checks how one line of a JSON record becomes a RecordLine through LineParser::parse, and how
 * readRawHead, RawHead and forEachRawRunId find run ids in the raw text. Three sound lines, a
 * start, an item and an end, are the stock: they are read as they stand, and with() makes damaged
 * ones from them by replacing a piece. A refused line must give its reason, and whether it was cut
 * short, in a LineProblem. Each test of the parser keeps one LineParser and one RecordLine for all
 * its lines, so a value left over from one line can show up in a later check.
 */
#include "report/record_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/raw_head.h"

namespace dozovu::report {
namespace {

// Lines as the writer of format 2 writes them, in its key order.
const std::string kStart =
    R"({"record":"start","run":"r1","seq":1,"format":2,"version":"1.0.0","candidate":"A-17","started":"2026-12-24T10:00:00Z","local":"2026-12-24T11:00:00+01:00","host":"pc-3","columns":80,"rows":25,"term":"xterm"})";
// The damaged cases rely on these values agreeing: item 1 belongs to group 1 and takes one pick. A
// search text for with() must hit the right place first: "item" alone would find the value of
// "record", while "item":1, finds the key.
const std::string kItem =
    R"({"record":"item","run":"r1","seq":3,"item":1,"group":1,"picks":[{"entry":3,"text":"spesne"}],"correct":true,"seconds":3.2,"at":15.1})";
// Score, percentage and band must agree here: 37 of 80 items is 37 / 80 * 100 = 46.25. Another
// score needs its own percentage, and its own band where that differs, or the line is refused.
const std::string kEnd =
    R"({"record":"end","run":"r1","seq":9,"how":"finished","score":37,"percentage":46.25,"band":6,"rating":"Velmi vysoka inteligence","answered":80,"pauses":1,"pausedSeconds":5,"testSeconds":1234.5,"ended":"2026-12-24T10:40:00Z"})";

// `text` with `from` replaced by `to` (once).
std::string with(std::string text, const std::string& from, const std::string& to) {
  // Only the first match counts, so a text that occurs twice changes at its earlier place.
  std::size_t at = text.find(from);
  // A search text that no longer fits the stock line fails the test here and is printed. EXPECT,
  // not ASSERT: gtest's fatal checks return without a value, which a function returning a string
  // cannot do.
  EXPECT_NE(at, std::string::npos) << from;
  // std::string::replace throws std::out_of_range for npos, so a miss leaves the text unchanged
  // instead of ending the test with an exception.
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Goes from format 2's lines to format 1's and a browser's, with the same RecordLine throughout.
// The order matters: the has... flags expected false further down come after lines that set them,
// so they also prove that parse clears the old values.
TEST(RecordLineTest, LinesOfEveryKindAreRead) {
  LineParser parser;
  RecordLine line;
  LineProblem problem;

  // ASSERT on each parse: after a refusal the fields below would tell nothing about this line.
  ASSERT_TRUE(parser.parse(kStart, line, problem)) << problem.why;
  EXPECT_EQ(line.kind, Kind::kStart);
  EXPECT_EQ(line.run, "r1");
  EXPECT_TRUE(line.hasSeq);
  EXPECT_EQ(line.seq, 1u);
  EXPECT_EQ(line.format, 2);
  EXPECT_EQ(line.candidate, "A-17");
  EXPECT_EQ(line.started.isoText(), "2026-12-24T10:00:00Z");
  ASSERT_TRUE(line.hasLocal);
  // The offset is kept in minutes: +01:00 gives 60.
  EXPECT_EQ(line.local.offsetMinutes, 60);
  EXPECT_EQ(line.host, "pc-3");

  ASSERT_TRUE(parser.parse(kItem, line, problem)) << problem.why;
  EXPECT_EQ(line.kind, Kind::kItem);
  EXPECT_EQ(line.item, 1);
  // Fatal on a wrong count, so that picks[0] is looked at only when there is a pick.
  ASSERT_EQ(line.pickCount, 1);
  EXPECT_EQ(line.picks[0].entry, 3);
  EXPECT_EQ(line.picks[0].text, "spesne");
  EXPECT_TRUE(line.correct);
  EXPECT_DOUBLE_EQ(line.seconds, 3.2);
  EXPECT_DOUBLE_EQ(line.at, 15.1);

  ASSERT_TRUE(parser.parse(
      R"({"record":"item","run":"r1","seq":4,"item":11,"group":2,"typed":" 12\"x","correct":false,"seconds":0,"at":20})",
      line, problem))
      << problem.why;
  // The line before had one pick; a typed answer must bring the count back to 0.
  EXPECT_EQ(line.pickCount, 0);
  // The raw literal holds a backslash and a quote, which JSON reads as one quote. The leading
  // space stays: typed text is not trimmed.
  EXPECT_EQ(line.typed, " 12\"x");

  ASSERT_TRUE(parser.parse(
      R"({"record":"item","run":"r1","seq":5,"item":21,"group":3,"picks":[{"entry":1,"text":"plyn"},{"entry":4,"text":"vzduch"}],"correct":true,"seconds":9,"at":30})",
      line, problem))
      << problem.why;
  // Item 21 takes two picks, kept in the order of the line, while a second pick for item 1 is
  // refused in the next test.
  EXPECT_EQ(line.pickCount, 2);
  EXPECT_EQ(line.picks[1].text, "vzduch");

  ASSERT_TRUE(parser.parse(
      R"({"record":"pause","run":"r1","seq":6,"cause":"hidden","at":20.5,"seconds":172800})", line,
      problem))
      << problem.why;
  // The length of a pause is not held to the limit of an item's: 172800 is read here, while 2500.5
  // seconds on an item line are refused in the next test.
  EXPECT_EQ(line.cause, record::Cause::kHidden);
  EXPECT_DOUBLE_EQ(line.seconds, 172800);  // a weekend's suspension is a real pause

  ASSERT_TRUE(
      parser.parse(R"({"record":"countdown","run":"r1","seq":2,"at":12.345})", line, problem));
  EXPECT_EQ(line.kind, Kind::kCountdown);

  ASSERT_TRUE(parser.parse(kEnd, line, problem)) << problem.why;
  EXPECT_EQ(line.how, record::Ending::kFinished);
  EXPECT_EQ(line.score, 37);
  EXPECT_EQ(line.band, 6);
  EXPECT_TRUE(line.hasCounts);
  EXPECT_EQ(line.answered, 80);
  EXPECT_EQ(line.ended.isoText(), "2026-12-24T10:40:00Z");

  // Format 1, as the first writer wrote it: no seq and none of format 2's fields.
  ASSERT_TRUE(parser.parse(
      R"({"record":"start","format":1,"run":"old","version":"1.0.0","candidate":null,"started":"2026-12-01T08:00:00Z","columns":80,"rows":25,"term":null})",
      line, problem))
      << problem.why;
  // The line read just before had a seq, so the flag has to be cleared, not merely left alone.
  EXPECT_FALSE(line.hasSeq);
  EXPECT_FALSE(line.hasCandidate);
  // Missing keys are accepted here, but the same "local" missing from a format 2 start line is an
  // error.
  EXPECT_FALSE(line.hasLocal);
  EXPECT_FALSE(line.hasHost);
  ASSERT_TRUE(parser.parse(
      R"({"record":"end","run":"old","how":"quit","score":0,"percentage":0,"band":null,"rating":null,"testSeconds":0})",
      line, problem))
      << problem.why;
  // An end line does not name its format, in either format. This one has no seq, and its missing
  // counts and "ended" are no damage; kEnd without "ended" is refused.
  EXPECT_FALSE(line.hasCounts);
  EXPECT_FALSE(line.hasEnded);
  ASSERT_TRUE(parser.parse(
      R"({"record":"end","run":"r2","seq":2,"how":"quit","score":null,"percentage":null,"band":null,"rating":null,"answered":0,"pauses":0,"pausedSeconds":0,"testSeconds":0,"ended":"2026-12-24T10:00:09Z"})",
      line, problem))
      << problem.why;
  // A null score is read as no score, unlike the 0 of the format 1 line above. Percentage and band
  // are null with it, as they may not stand without a score.
  EXPECT_FALSE(line.hasScore);

  // A browser's start line: no terminal, a viewport; keys in another order.
  ASSERT_TRUE(parser.parse(
      R"({"run":"w1","record":"start","seq":1,"format":2,"version":"1.0.0","candidate":null,"started":"2026-12-24T10:00:00Z","local":"2026-12-24T05:00:00-05:00","host":null,"columns":80,"rows":25,"term":null,"viewport":{"width":1280,"height":800},"future":[1,{"a":2}]})",
      line, problem))
      << problem.why;
  // The unknown key "future" after the viewport, an array with an object in it, must be passed
  // over without spoiling the line.
  EXPECT_TRUE(line.hasViewport);
  // A key present with null counts as not there, the same as a missing one.
  EXPECT_FALSE(line.hasTerm);
  EXPECT_FALSE(line.rehearsal);

  // A rehearsal's start line, and a merge's note that a run lost a line.
  ASSERT_TRUE(parser.parse(with(kStart, "\"host\"", "\"rehearsal\":true,\"host\""), line, problem))
      << problem.why;
  // The new member gets in by replacing "host" with itself and the member before it, so the line
  // stays valid JSON.
  EXPECT_TRUE(line.rehearsal);
  ASSERT_TRUE(parser.parse(R"({"record":"lost","run":"r1"})", line, problem)) << problem.why;
  EXPECT_EQ(line.kind, Kind::kLost);
  EXPECT_EQ(line.run, "r1");
  EXPECT_FALSE(line.hasSeq);
}

// Every refusal is checked by its reason, so a line refused for the wrong cause fails too. The
// Czech fragments tell two kinds apart: "ma hodnotu mimo" for a value out of range, "ma spatnou"
// for one of the wrong type or at odds with another field.
TEST(RecordLineTest, DamagedLinesAreNamedWithTheirReason) {
  struct Case {
    const char* name;
    std::string line;
    const char* why;  // part of the reason
    // True where the text simply stops before its JSON is complete; false for damage in the
    // middle, such as "tru" followed by a comma.
    bool torn;
  };
  // Seven levels: the object and six arrays in it. The three levels of the browser line's "future"
  // in the test above are still read.
  const std::string deep = "{\"record\":\"start\",\"x\":[[[[[[1]]]]]]}";
  std::string objects;
  // 100000 objects opened and none closed. The nesting must be reported, not a torn line, so the
  // depth limit has to act before the end of the text is reached; a parser recursing without a
  // limit could run out of stack here.
  for (int i = 0; i < 100000; ++i) objects += "{\"a\":";
  // An edit should leave one fault only, or another check may answer first: "percentage without a
  // score" therefore nulls the band as well. Limits of number types are told apart from limits of
  // fields: 1e300 fits a double and is out of range, 1e400 does not fit and is not valid JSON.
  // "torn in a number" ends in 12 of 1234.5, a fine number by itself, so only the missing brace
  // gives it away.
  const Case cases[] = {
      // Not a record at all.
      {"not JSON", "not json at all", "neni platny JSON", false},
      {"trailing junk", kItem + "x", "neni platny JSON", false},
      {"an array", "[1,2]", "neni objekt JSON", false},
      {"a number", "12", "neni objekt JSON", false},
      {"nested too deep", deep, "vnoreni", false},
      {"a huge nest", std::string(100000, '[') + std::string(100000, ']'), "neni objekt JSON",
       false},
      {"a huge object nest", objects, "vnoreni", false},
      {"a viewport not JSON",
       with(kStart, "\"term\":\"xterm\"", "\"term\":\"xterm\",\"viewport\":x"), "neni platny JSON",
       false},
      {"a viewport cut off",
       with(kStart, "\"term\":\"xterm\"}", "\"term\":\"xterm\",\"viewport\":"), "useknuty", true},
      {"a broken literal", with(kItem, "\"correct\":true", "\"correct\":tru"), "neni platny JSON",
       false},
      {"a lone surrogate", with(kItem, "\"spesne\"", "\"\\ud800\""), "neni platny JSON", false},
      {"a byte not UTF-8", with(kItem, "\"spesne\"", "\"sp\xffsne\""), "neni platny JSON", false},
      // Cut short: a disk that filled up.
      {"torn in a string", kItem.substr(0, 40), "useknuty", true},
      {"torn after a comma", kItem.substr(0, kItem.find(",\"seq\"") + 1), "useknuty", true},
      {"torn in a number", kEnd.substr(0, kEnd.find("1234") + 2), "useknuty", true},
      {"torn in a literal", kItem.substr(0, kItem.find("true") + 2), "useknuty", true},
      {"torn before the brace", kItem.substr(0, kItem.size() - 1), "useknuty", true},
      // The kind and the run.
      {"unknown kind", with(kItem, "\"item\",\"run\"", "\"later\",\"run\""), "neznamy druh", false},
      {"no kind", with(kItem, "\"record\":\"item\",", ""), "chybi pole \"record\"", false},
      {"no run", with(kItem, "\"run\":\"r1\",", ""), "chybi pole \"run\"", false},
      {"empty run", with(kItem, "\"run\":\"r1\"", "\"run\":\"\""), "\"run\" ma spatnou", false},
      {"run too long", with(kItem, "\"run\":\"r1\"", "\"run\":\"" + std::string(101, 'a') + "\""),
       "\"run\" ma spatnou", false},
      {"a key twice", with(kItem, "\"seq\":3", "\"seq\":3,\"seq\":4"), "dvakrat", false},
      {"run twice", with(kItem, "\"seq\":3", "\"seq\":3,\"run\":\"r2\""), "dvakrat", false},
      {"seq 0", with(kItem, "\"seq\":3", "\"seq\":0"), "\"seq\" ma hodnotu mimo", false},
      {"seq huge", with(kItem, "\"seq\":3", "\"seq\":100001"), "\"seq\" ma hodnotu mimo", false},
      {"seq a fraction", with(kItem, "\"seq\":3", "\"seq\":3.5"), "\"seq\" ma hodnotu mimo", false},
      {"seq text", with(kItem, "\"seq\":3", "\"seq\":\"3\""), "\"seq\" ma spatnou", false},
      {"seq beyond 64 bits", with(kItem, "\"seq\":3", "\"seq\":123456789012345678901234567890"),
       "\"seq\" ma hodnotu mimo", false},
      // Start lines.
      {"format 4", with(kStart, "\"format\":2", "\"format\":4"), "neznamy format 4", false},
      {"format 0", with(kStart, "\"format\":2", "\"format\":0"), "\"format\" ma hodnotu mimo",
       false},
      {"started not a time", with(kStart, "2026-12-24T10:00:00Z", "yesterday"),
       "\"started\" ma spatnou", false},
      {"local missing in format 2", with(kStart, ",\"local\":\"2026-12-24T11:00:00+01:00\"", ""),
       "chybi pole \"local\"", false},
      {"local without offset", with(kStart, "11:00:00+01:00", "11:00:00Z"), "\"local\" ma spatnou",
       false},
      {"host a number", with(kStart, "\"pc-3\"", "3"), "\"host\" ma spatnou", false},
      {"candidate a number", with(kStart, "\"A-17\"", "17"), "\"candidate\" ma spatnou", false},
      {"rehearsal not true or false", with(kStart, "\"host\"", "\"rehearsal\":1,\"host\""),
       "\"rehearsal\" ma spatnou", false},
      // A merge's note of a lost line carries no number of the run's.
      {"lost with a seq", R"({"record":"lost","run":"r1","seq":9})", "\"seq\" ma spatnou", false},
      // Items: ranges, the item tables' shape.
      {"item 0", with(kItem, "\"item\":1,", "\"item\":0,"), "\"item\" ma hodnotu mimo", false},
      {"item 81", with(kItem, "\"item\":1,", "\"item\":81,"), "\"item\" ma hodnotu mimo", false},
      {"group out of range", with(kItem, "\"group\":1", "\"group\":9"), "\"group\" ma hodnotu mimo",
       false},
      {"group not the item's", with(kItem, "\"group\":1", "\"group\":2"), "\"group\" ma spatnou",
       false},
      {"typed for a choice item",
       with(kItem, "\"picks\":[{\"entry\":3,\"text\":\"spesne\"}]", "\"typed\":\"3\""),
       "\"typed\" ma spatnou", false},
      {"no picks", with(kItem, "\"picks\":[{\"entry\":3,\"text\":\"spesne\"}],", ""),
       "chybi pole \"picks\"", false},
      {"two picks for one list",
       with(kItem, "{\"entry\":3,\"text\":\"spesne\"}",
            "{\"entry\":3,\"text\":\"a\"},{\"entry\":1,\"text\":\"b\"}"),
       "\"picks\" ma spatnou", false},
      {"three picks",
       with(kItem, "{\"entry\":3,\"text\":\"spesne\"}",
            "{\"entry\":3,\"text\":\"a\"},{\"entry\":1,\"text\":\"b\"},{\"entry\":1,\"text\":"
            "\"b\"}"),
       "\"picks\" ma spatnou", false},
      {"a pick not an object", with(kItem, "{\"entry\":3,\"text\":\"spesne\"}", "3"),
       "\"picks\" ma spatnou", false},
      {"entry beyond the list", with(kItem, "\"entry\":3", "\"entry\":6"),
       "\"picks\" ma hodnotu mimo", false},
      {"entry text missing", with(kItem, ",\"text\":\"spesne\"", ""), "\"picks\" ma spatnou",
       false},
      {"correct as text", with(kItem, "\"correct\":true", "\"correct\":\"yes\""),
       "\"correct\" ma spatnou", false},
      {"item seconds negative", with(kItem, "\"seconds\":3.2", "\"seconds\":-1"),
       "\"seconds\" ma hodnotu mimo", false},
      {"item seconds beyond the test", with(kItem, "\"seconds\":3.2", "\"seconds\":2500.5"),
       "\"seconds\" ma hodnotu mimo", false},
      {"item seconds 1e300", with(kItem, "\"seconds\":3.2", "\"seconds\":1e300"),
       "\"seconds\" ma hodnotu mimo", false},
      {"item seconds overflow", with(kItem, "\"seconds\":3.2", "\"seconds\":1e400"),
       "neni platny JSON", false},
      {"at missing in format 2", with(kItem, ",\"at\":15.1", ""), "chybi pole \"at\"", false},
      {"at negative", with(kItem, "\"at\":15.1", "\"at\":-0.5"), "\"at\" ma hodnotu mimo", false},
      // Pauses.
      {"unknown cause",
       R"({"record":"pause","run":"r1","seq":6,"cause":"coffee","at":1,"seconds":1})",
       "\"cause\" ma spatnou", false},
      {"pause seconds negative",
       R"({"record":"pause","run":"r1","seq":6,"cause":"suspend","at":1,"seconds":-2})",
       "\"seconds\" ma hodnotu mimo", false},
      // Ends.
      {"unknown ending", with(kEnd, "\"finished\"", "\"exploded\""), "\"how\" ma spatnou", false},
      {"score 81", with(kEnd, "\"score\":37", "\"score\":81"), "\"score\" ma hodnotu mimo", false},
      {"percentage beyond 100", with(kEnd, "46.25", "100.5"), "\"percentage\" ma hodnotu mimo",
       false},
      {"percentage not the score's", with(kEnd, "46.25", "47"), "\"percentage\" ma spatnou", false},
      {"percentage without a score",
       with(with(kEnd, "\"score\":37", "\"score\":null"), "\"band\":6", "\"band\":null"),
       "\"percentage\" ma spatnou", false},
      {"band not the score's", with(kEnd, "\"band\":6", "\"band\":5"), "\"band\" ma spatnou",
       false},
      {"band 9", with(kEnd, "\"band\":6", "\"band\":9"), "\"band\" ma hodnotu mimo", false},
      {"test seconds 1e19", with(kEnd, "1234.5", "1e19"), "\"testSeconds\" ma hodnotu mimo", false},
      {"test seconds negative", with(kEnd, "1234.5", "-3"), "\"testSeconds\" ma hodnotu mimo",
       false},
      {"answered 81", with(kEnd, "\"answered\":80", "\"answered\":81"),
       "\"answered\" ma hodnotu mimo", false},
      {"paused seconds text", with(kEnd, "\"pausedSeconds\":5", "\"pausedSeconds\":\"5\""),
       "\"pausedSeconds\" ma spatnou", false},
      {"ended missing in format 2", with(kEnd, ",\"ended\":\"2026-12-24T10:40:00Z\"", ""),
       "chybi pole \"ended\"", false},
  };
  LineParser parser;
  RecordLine line;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh for each case, so neither the reason nor the torn flag can come from the case before.
    LineProblem problem;
    // Ends the whole table at the first damaged line that is accepted, as there is no reason to
    // compare then.
    ASSERT_FALSE(parser.parse(c.line, line, problem));
    // Compares a part only, so the rest of the message may be reworded without touching the table.
    EXPECT_NE(problem.why.find(c.why), std::string::npos) << problem.why;
    EXPECT_EQ(problem.torn, c.torn);
  }
  // The parser is whole again after each damaged line.
  LineProblem problem;
  EXPECT_TRUE(parser.parse(kItem, line, problem)) << problem.why;
}

// Every line cut short and every line with a byte changed: damaged or
// read, never anything thrown, and the parser whole after each.
TEST(RecordLineTest, NoChangedLineEndsTheParser) {
  LineParser parser;
  RecordLine line;
  LineProblem problem;
  // Bytes likely to upset a JSON reader: brackets, quotes, separators and the backslash, letters
  // of escapes, literals and exponents, signs and digits of numbers, then DEL, a UTF-8 lead byte
  // without its follower, and 0xff, which UTF-8 does not use. All 22 are tried at every position.
  const std::string bytes = "{}[]\",:\\0-.eEtfnux \x7f\xc3\xff";
  // A second start line, so that the nested viewport object is cut and changed as well.
  const std::string browser = with(kStart, "\"term\":\"xterm\"",
                                   "\"term\":null,\"viewport\":{\"width\":1280,\"height\":800}");
  for (const std::string& good : {kStart, browser, kItem, kEnd}) {
    // n stops short of the full length, as the whole line is valid. n = 0 tries the empty text,
    // which must be refused too.
    for (std::size_t n = 0; n < good.size(); ++n) {
      SCOPED_TRACE(good.substr(0, n));
      EXPECT_NO_THROW(parser.parse(good.substr(0, n), line, problem));
      // Parsed a second time for the result: the check above looks only for exceptions.
      EXPECT_FALSE(parser.parse(good.substr(0, n), line, problem));
    }
    for (std::size_t at = 0; at < good.size(); ++at) {
      for (char b : bytes) {
        // Copied anew for each byte, so a line differs from the good one in one place at most.
        std::string changed = good;
        changed[at] = b;
        SCOPED_TRACE(changed);
        // The result is left open, since a changed line may still be valid: another letter in the
        // run id, or a byte replaced by itself.
        EXPECT_NO_THROW(parser.parse(changed, line, problem));
      }
    }
    EXPECT_TRUE(parser.parse(good, line, problem)) << problem.why;
  }
}

// Here the raw text is judged, not parsed JSON, so the answer depends on the exact key order and
// spacing: the same keys in another order, or with spaces between, give no head at all.
TEST(RecordLineTest, TheFrontOfAWritersLineNamesItsRun) {
  using Match = RawHead::Match;
  struct Case {
    std::string line;
    bool known;
    const char* kind;
    std::optional<std::string> run;  // the whole id; none: only a parse can tell
    Match beginsAb;                  // runBegins("ab")
    Match isAbc;                     // runIs("abc")
  };
  const Case cases[] = {
      {kStart, true, "start", "r1", Match::kNo, Match::kNo},
      {kItem, true, "item", "r1", Match::kNo, Match::kNo},
      {R"({"record":"start","format":1,"run":"old","version":"1"})", true, "start", "old",
       Match::kNo, Match::kNo},
      {R"({"record":"item","run":"abc","seq":1})", true, "item", "abc", Match::kYes, Match::kYes},
      {R"({"record":"item","run":"abcd","seq":1})", true, "item", "abcd", Match::kYes, Match::kNo},
      {R"({"record":"item","run":"a","seq":1})", true, "item", "a", Match::kNo, Match::kNo},
      {R"({"record":"item","run":"ab\"c","seq":1})", true, "item", std::nullopt, Match::kYes,
       Match::kUnknown},
      {R"({"record":"item","run":"\u0061bc","seq":1})", true, "item", std::nullopt, Match::kUnknown,
       Match::kUnknown},
      {R"({"record":"item","run":"","seq":1})", true, "item", std::nullopt, Match::kNo, Match::kNo},
      {R"({"record":"item","run":"ab)", true, "item", std::nullopt, Match::kYes,
       Match::kUnknown},  // torn in the id
      {R"({"run":"r1","record":"item"})", false, "", std::nullopt, Match::kNo,
       Match::kNo},  // another key order
      {R"({ "record": "item", "run": "r1" })", false, "", std::nullopt, Match::kNo, Match::kNo},
      {R"({"record":"it\"em","run":"r1"})", false, "", std::nullopt, Match::kNo, Match::kNo},
      {"", false, "", std::nullopt, Match::kNo, Match::kNo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    RawHead head;
    ASSERT_EQ(readRawHead(c.line, head), c.known);
    // Without a head there is nothing to compare; the other columns of such a row are not looked
    // at.
    if (!c.known) continue;
    EXPECT_EQ(head.kind, c.kind);
    std::optional<std::string_view> run = head.run();
    // Compared before the values, so that an id missing on one side fails here and the next check
    // never reads an empty optional.
    EXPECT_EQ(run.has_value(), c.run.has_value());
    if (run && c.run) {
      EXPECT_EQ(*run, *c.run);
    }
    EXPECT_EQ(head.runBegins("ab"), c.beginsAb);
    EXPECT_EQ(head.runIs("abc"), c.isAbc);
  }
  std::vector<std::string> ids;
  // Of five candidates two count. b\"2 is left out for its escape, c3 stands inside a string value
  // with escaped quotes, and e5 has no closing quote; a1 and the nested d4 are reported.
  forEachRawRunId(
      R"({"record":"item","run":"a1","x":{"run":"b\"2"},"y":"\"run\":\"c3\"","z":{"run":"d4"},"t":{"run":"e5)",
      [&](std::string_view id) {
        // Copied into a string, so the list does not depend on how long the view stays valid.
        // Returning true lets the search go on past a1 to d4.
        ids.emplace_back(id);
        return true;
      });
  EXPECT_EQ(ids, (std::vector<std::string>{"a1", "d4"}));
}

}  // namespace
}  // namespace dozovu::report
