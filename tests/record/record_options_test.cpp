/*
 * Runs tables of command lines through parseRecordOptions and of candidate names through
 * candidateProblem. A command line that should fail is checked only for a piece of its message;
 * one that should pass must leave the message empty and match every expected option. Candidate
 * names work the same way, with an empty problem meaning the name is accepted. Adding a case means
 * adding a row, since the loops below the tables treat all rows alike.
 */
#include "record/record_options.h"

#include <gtest/gtest.h>

#include <vector>

namespace dozovu::record {
namespace {

using Mode = RecordOptions::Mode;

ParsedOptions parse(std::vector<const char*> args) {
  // args is a copy, so the table's row stays as it is. {"--csv"} becomes argc 2 with "dozovu" in
  // front, as in a real argv; no null pointer follows the last word, so the count is the parser's
  // only end mark.
  args.insert(args.begin(), "dozovu");
  return parseRecordOptions(static_cast<int>(args.size()), args.data());
}

TEST(RecordOptionsTest, CommandLines) {
  // In a row with an error the other expectations are only fillers: the loop moves on before
  // comparing them.
  struct Case {
    std::vector<const char*> args;
    // kNone without an error means the command line is left to the rest of the program. "--help"
    // alone ends so, but after "--record f" it is an unknown word and an error. "--recordx" shows
    // that an option must match whole, not by its beginning.
    Mode mode;
    // The value may follow as the next word or after '='. An option is not taken for a value:
    // "--record --candidate x" says that --record has none.
    const char* file;       // --record's
    const char* candidate;  // null: none
    // The list runs up to the next option: "a b c" gives "a|b|c", while the "b" after "--xlsx
    // out.xlsx" is an unknown word. "-" may stand among the files, but only once.
    const char* report;     // --report's files, joined by '|'
    const char* run;        // null: none
    // The order is fixed and does not follow the command line: "--items --csv" is still "csv
    // items".
    const char* flags;      // the report's flags set, in the order csv answers items groups
    // A real file name is needed, so "-" is refused here although --report takes it. The option
    // does not go together with --csv.
    const char* xlsx;       // null: none
    // Some rows break two rules at once and pin down which one is told: "--answers x" lacks
    // --report too, yet the message must be about the unknown word.
    const char* error;      // part of the message; null: no error
  };
  // clang-format off
  const Case cases[] = {
      // Not ours: the program's other handling decides.
      {{}, Mode::kNone, "", nullptr, "", nullptr, "", nullptr, nullptr},
      {{"--help"}, Mode::kNone, "", nullptr, "", nullptr, "", nullptr, nullptr},
      {{"--recordx", "f"}, Mode::kNone, "", nullptr, "", nullptr, "", nullptr, nullptr},
      // Good ones.
      {{"--record", "f.jsonl"}, Mode::kRecord, "f.jsonl", nullptr, "", nullptr, "", nullptr, nullptr},
      {{"--record=f.jsonl"}, Mode::kRecord, "f.jsonl", nullptr, "", nullptr, "", nullptr, nullptr},
      {{"--record", "f", "--candidate", "Jiří Novák"}, Mode::kRecord, "f", "Jiří Novák", "", nullptr, "", nullptr, nullptr},
      {{"--candidate=A7", "--record", "f"}, Mode::kRecord, "f", "A7", "", nullptr, "", nullptr, nullptr},
      {{"--report", "f"}, Mode::kReport, "", nullptr, "f", nullptr, "", nullptr, nullptr},
      {{"--report", "f", "--run", "ab12", "--csv"}, Mode::kReport, "", nullptr, "f", "ab12", "csv", nullptr, nullptr},
      {{"--csv", "--report=f"}, Mode::kReport, "", nullptr, "f", nullptr, "csv", nullptr, nullptr},
      {{"--report", "a", "b", "c"}, Mode::kReport, "", nullptr, "a|b|c", nullptr, "", nullptr, nullptr},
      {{"--report", "-", "a", "--answers"}, Mode::kReport, "", nullptr, "-|a", nullptr, "answers", nullptr, nullptr},
      {{"--report=a", "b", "--items", "--csv"}, Mode::kReport, "", nullptr, "a|b", nullptr, "csv items", nullptr, nullptr},
      {{"--report", "a", "--groups", "--run", "x"}, Mode::kReport, "", nullptr, "a", "x", "groups", nullptr, nullptr},
      {{"--report", "a", "--xlsx", "out.xlsx", "b"}, Mode::kNone, "", nullptr, "", nullptr, "", nullptr, "nezname"},
      {{"--report", "a", "--xlsx=out.xlsx", "--run", "Jan"}, Mode::kReport, "", nullptr, "a", "Jan", "", "out.xlsx", nullptr},
      // Bad ones.
      {{"--candidate", "x"}, Mode::kNone, "", nullptr, "", nullptr, "", nullptr, "--candidate jen spolu s --record"},
      {{"--record"}, Mode::kNone, "", nullptr, "", nullptr, "", nullptr, "--record chybi hodnota"},
      {{"--record", "--candidate", "x"}, Mode::kNone, "", nullptr, "", nullptr, "", nullptr, "--record chybi hodnota"},
      {{"--record", "f", "--candidate"}, Mode::kNone, "", nullptr, "", nullptr, "", nullptr, "--candidate chybi hodnota"},
      {{"--record", "f", "--record", "g"}, Mode::kNone, "", nullptr, "", nullptr, "", nullptr, "dvakrat"},
      {{"--record", "f", "--report", "g"}, Mode::kNone, "", nullptr, "", nullptr, "", nullptr, "nelze spojit"},
      {{"--record", "f", "--help"}, Mode::kNone, "", nullptr, "", nullptr, "", nullptr, "nezname"},
      {{"--record", "f", "extra"}, Mode::kNone, "", nullptr, "", nullptr, "", nullptr, "nezname"},
      {{"--record", "f", "--csv"}, Mode::kNone, "", nullptr, "", nullptr, "", nullptr, "--csv jen spolu s --report"},
      {{"--record", "f", "--run", "x"}, Mode::kNone, "", nullptr, "", nullptr, "", nullptr, "--run jen spolu s --report"},
      {{"--answers", "x"}, Mode::kNone, "", nullptr, "", nullptr, "", nullptr, "nezname"},
      {{"--items"}, Mode::kNone, "", nullptr, "", nullptr, "", nullptr, "--items jen spolu s --report"},
      {{"--report", "f", "--csv=1"}, Mode::kNone, "", nullptr, "", nullptr, "", nullptr, "--csv nema hodnotu"},
      {{"--report", "f", "--answers", "--answers"}, Mode::kNone, "", nullptr, "", nullptr, "", nullptr, "dvakrat"},
      {{"--report", "f", "--report", "g"}, Mode::kNone, "", nullptr, "", nullptr, "", nullptr, "dvakrat"},
      {{"--report", "f", "--answers", "--items"}, Mode::kNone, "", nullptr, "", nullptr, "", nullptr, "nelze spojit"},
      {{"--report", "f", "--answers", "--groups"}, Mode::kNone, "", nullptr, "", nullptr, "", nullptr, "nelze spojit"},
      {{"--report", "f", "--run", "x", "--answers"}, Mode::kNone, "", nullptr, "", nullptr, "", nullptr, "nelze spojit s --run"},
      {{"--report", "f", "--run", "x", "--items"}, Mode::kNone, "", nullptr, "", nullptr, "", nullptr, "nelze spojit s --run"},
      {{"--report", "f", "--xlsx", "o", "--csv"}, Mode::kNone, "", nullptr, "", nullptr, "", nullptr, "nelze spojit s --csv"},
      {{"--report", "f", "--xlsx", "-"}, Mode::kNone, "", nullptr, "", nullptr, "", nullptr, "--xlsx potrebuje jmeno souboru"},
      {{"--report", "-", "f", "-"}, Mode::kNone, "", nullptr, "", nullptr, "", nullptr, "jen jednou"},
      {{"--report", "f", "--run="}, Mode::kNone, "", nullptr, "", nullptr, "", nullptr, "--run chybi ID"},
      {{"--record", "f", "--candidate", ""}, Mode::kNone, "", nullptr, "", nullptr, "", nullptr, "prazdne"},
  };
  // clang-format on
  for (const Case& c : cases) {
    std::string line;
    for (const char* a : c.args) line += std::string(a) + " ";
    // All rows share the assertions below, so a failure names its command line through this trace.
    SCOPED_TRACE(line);
    ParsedOptions p = parse(c.args);
    if (c.error) {
      EXPECT_NE(p.error.find(c.error), std::string::npos) << p.error;
      // What the options hold after an error is not part of the test.
      continue;
    }
    EXPECT_EQ(p.error, "");
    EXPECT_EQ(p.options.mode, c.mode);
    EXPECT_EQ(p.options.file, c.file);
    EXPECT_EQ(p.options.candidate.value_or("<none>"), c.candidate ? c.candidate : "<none>");
    const report::ReportRequest& r = p.options.report;
    std::string files;
    // Joining makes one string that checks the number and the order of the files as well as their
    // names.
    for (const std::string& f : r.files) files += (files.empty() ? "" : "|") + f;
    EXPECT_EQ(files, c.report);
    EXPECT_EQ(r.run.value_or("<none>"), c.run ? c.run : "<none>");
    std::string flags;
    // Only the first element spells out std::pair; the list takes its type from it and the bare
    // braces follow. The order here must stay that of the expected flags.
    for (auto [set, name] : {std::pair{r.csv, "csv"},
                             {r.answers, "answers"},
                             {r.items, "items"},
                             {r.groups, "groups"}}) {
      if (set) flags += (flags.empty() ? "" : " ") + std::string(name);
    }
    EXPECT_EQ(flags, c.flags);
    EXPECT_EQ(r.xlsx.value_or("<none>"), c.xlsx ? c.xlsx : "<none>");
  }
}

TEST(RecordOptionsTest, CandidateIds) {
  struct Case {
    std::string id;
    // The limit counts characters, not bytes: one two-byte letter and 63 x's make 65 bytes and
    // pass, while 65 x's do not. Control characters are refused whether they take one byte, like
    // tab, ESC and DEL, or two, like U+0085. Bytes that are not valid UTF-8 get a message of their
    // own.
    const char* problem;  // part of the message; "" when good
  };
  const Case cases[] = {
      {"A-17", ""},
      {"Žofie Šťastná", ""},
      {std::string(64, 'x'), ""},
      {"ř" + std::string(63, 'x'), ""},  // 64 characters, 65 bytes
      {std::string(65, 'x'), "delsi nez 64"},
      {"", "prazdne"},
      {"Jan\tNovak", "ridici znak"},
      {"Jan\x1b[2J", "ridici znak"},
      {"Jan\u0085", "ridici znak"},  // C1, as UTF-8
      {"\x7f", "ridici znak"},
      {"Jan\xe9", "UTF-8"},       // a Latin-1 byte
      {"\xc0\xaf", "UTF-8"},      // an overlong form
      {"\xed\xa0\x80", "UTF-8"},  // a surrogate
      {"\xe2\x82", "UTF-8"},      // cut short
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    std::string problem = candidateProblem(c.id);
    // An accepted name needs its own branch: searching for "" succeeds in any text, so the other
    // check would pass even with a problem reported.
    if (*c.problem == '\0') {
      EXPECT_EQ(problem, "");
    } else {
      EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
  }
}

}  // namespace
}  // namespace dozovu::record
