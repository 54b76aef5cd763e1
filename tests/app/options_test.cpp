#include "app/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "record/candidate.h"

namespace dozovu::app {
namespace {

using Mode = Options::Mode;

// Takes the vector by value because it adds to it at both ends, which leaves the row in the table
// as it was.
ParsedOptions parse(std::vector<const char*> args) {
  // The program's name takes the place of argv[0], so a row's first argument lands at index 1, as
  // on a real command line.
  args.insert(args.begin(), "dozovu");
  // A real argv ends with a null pointer after its last argument, so the array gets one too.
  args.push_back(nullptr);
  // The count leaves out the closing null: for `--csv` alone the vector holds three pointers and
  // argc is 2. The const_cast only fits the parameter's type; the pointers lead to string
  // literals, which must not be written to. The array itself is gone once this returns, while the
  // literals live on.
  return parseOptions(static_cast<int>(args.size()) - 1, const_cast<char* const*>(args.data()));
}

// Flattens a list so that one string column can give both its members and their order. An empty
// list becomes "", which is how a row says that nothing is expected.
std::string joined(const std::vector<std::string>& files) {
  std::string out;
  // The comma goes in front of a name once `out` holds something, so there is none at the end: a,
  // b, - and c give "a,b,-,c".
  for (const std::string& f : files) out += (out.empty() ? "" : ",") + f;
  return out;
}

TEST(OptionsTest, CommandLines) {
  // The columns follow the order of the checks in the loop below. In a row with an error, `mode`
  // and the columns after it are never read; Mode::kTest, nulls and "" merely fill them.
  struct Case {
    std::vector<const char*> args;
    Mode mode;
    const char* record;     // null: none
    const char* candidate;  // null: none
    const char* files;      // the report's, joined with ","
    const char* run;        // null: none
    bool csv;
    // Matched as a substring, so a row may give just the words that tell this error from others,
    // such as "dvakrat" for an option given twice.
    const char* error;  // part of the message; null: no error
  };
  // clang-format off
  const Case cases[] = {
      // Without the record's options.
      {{}, Mode::kTest, nullptr, nullptr, "", nullptr, false, nullptr},
      {{"--help"}, Mode::kHelp, nullptr, nullptr, "", nullptr, false, nullptr},
      {{"-V", "-h"}, Mode::kHelp, nullptr, nullptr, "", nullptr, false, nullptr},
      {{"-V"}, Mode::kVersion, nullptr, nullptr, "", nullptr, false, nullptr},
      {{"--recordx", "f"}, Mode::kTest, nullptr, nullptr, "", nullptr, false, "neznamy argument '--recordx'"},
      {{"--help=1"}, Mode::kTest, nullptr, nullptr, "", nullptr, false, "neznamy argument '--help=1'"},
      {{"-hV"}, Mode::kTest, nullptr, nullptr, "", nullptr, false, "neznamy argument '-hV'"},
      {{"--hel"}, Mode::kTest, nullptr, nullptr, "", nullptr, false, "neznamy argument '--hel'"},
      {{"--"}, Mode::kTest, nullptr, nullptr, "", nullptr, false, "neznamy argument '--'"},
      {{"x\x1b[2Jy"}, Mode::kTest, nullptr, nullptr, "", nullptr, false, "neznamy argument 'x?[2Jy'"},
      // Good ones.
      {{"--record", "f.jsonl"}, Mode::kTest, "f.jsonl", nullptr, "", nullptr, false, nullptr},
      {{"--record=f.jsonl"}, Mode::kTest, "f.jsonl", nullptr, "", nullptr, false, nullptr},
      {{"--record", "f", "--candidate", "Jiří Novák"}, Mode::kTest, "f", "Jiří Novák", "", nullptr, false, nullptr},
      {{"--candidate=A7", "--record", "f"}, Mode::kTest, "f", "A7", "", nullptr, false, nullptr},
      {{"--report", "f"}, Mode::kReport, nullptr, nullptr, "f", nullptr, false, nullptr},
      {{"--report", "f", "--run", "ab12", "--csv"}, Mode::kReport, nullptr, nullptr, "f", "ab12", true, nullptr},
      {{"--csv", "--report=f"}, Mode::kReport, nullptr, nullptr, "f", nullptr, true, nullptr},
      {{"--report", "a", "b", "-", "--csv", "c"}, Mode::kReport, nullptr, nullptr, "a,b,-,c", nullptr, true, nullptr},
      {{"--run", "-x", "--report", "f"}, Mode::kReport, nullptr, nullptr, "f", "-x", false, nullptr},
      // Bad ones.
      {{"--candidate", "x"}, Mode::kTest, nullptr, nullptr, "", nullptr, false, "--candidate jen spolu s --record"},
      {{"--record"}, Mode::kTest, nullptr, nullptr, "", nullptr, false, "--record chybi hodnota"},
      {{"--record", "--candidate", "x"}, Mode::kTest, nullptr, nullptr, "", nullptr, false, "--record chybi hodnota"},
      {{"--record", "f", "--candidate"}, Mode::kTest, nullptr, nullptr, "", nullptr, false, "--candidate chybi hodnota"},
      {{"--record", "f", "--record", "g"}, Mode::kTest, nullptr, nullptr, "", nullptr, false, "dvakrat"},
      {{"--record", "f", "--report", "g"}, Mode::kTest, nullptr, nullptr, "", nullptr, false, "nelze spojit"},
      {{"--record", "f", "--help"}, Mode::kTest, nullptr, nullptr, "", nullptr, false, "nezname nebo nadbytecne argumenty: --help"},
      {{"--record", "f", "extra"}, Mode::kTest, nullptr, nullptr, "", nullptr, false, "nezname nebo nadbytecne argumenty: extra"},
      {{"--record", "f", "--"}, Mode::kTest, nullptr, nullptr, "", nullptr, false, "nezname nebo nadbytecne argumenty: --"},
      {{"--record", "f", "--rec", "g"}, Mode::kTest, nullptr, nullptr, "", nullptr, false, "nezname nebo nadbytecne argumenty: --rec"},
      {{"--report", "f", "-hV"}, Mode::kTest, nullptr, nullptr, "", nullptr, false, "nezname nebo nadbytecne argumenty: -hV"},
      {{"--record", "f", "--csv"}, Mode::kTest, nullptr, nullptr, "", nullptr, false, "--csv jen spolu s --report"},
      {{"--record", "f", "--run", "x"}, Mode::kTest, nullptr, nullptr, "", nullptr, false, "--run jen spolu s --report"},
      {{"--report", "f", "--csv=1"}, Mode::kTest, nullptr, nullptr, "", nullptr, false, "--csv nema hodnotu"},
      {{"--report", "f", "--csv", "--csv"}, Mode::kTest, nullptr, nullptr, "", nullptr, false, "--csv je uvedeno dvakrat"},
      {{"--report", "f", "--answers", "--items"}, Mode::kTest, nullptr, nullptr, "", nullptr, false, "nelze spojit"},
      {{"--report", "f", "--proctored"}, Mode::kTest, nullptr, nullptr, "", nullptr, false, "--proctored"},
      {{"--record", "f", "--candidate", ""}, Mode::kTest, nullptr, nullptr, "", nullptr, false, "prazdne"},
      {{"--record", "f", "--candidate", "=HYPERLINK(1)"}, Mode::kTest, nullptr, nullptr, "", nullptr, false, "zacinat"},
      // Which of the report's flags go together: the report's own rules.
      {{"--report", "f", "--answers", "--groups"}, Mode::kTest, nullptr, nullptr, "", nullptr, false, "nelze spojit"},
      {{"--report", "f", "--run", "x", "--items"}, Mode::kTest, nullptr, nullptr, "", nullptr, false, "nelze spojit s --run"},
      {{"--report", "f", "--run", "x", "--answers"}, Mode::kTest, nullptr, nullptr, "", nullptr, false, "nelze spojit s --run"},
      {{"--report", "f", "--xlsx", "o", "--csv"}, Mode::kTest, nullptr, nullptr, "", nullptr, false, "nelze spojit s --csv"},
      {{"--report", "f", "--xlsx", "o", "--groups"}, Mode::kTest, nullptr, nullptr, "", nullptr, false, "nelze spojit s --csv"},
      {{"--report", "f", "--xlsx=-"}, Mode::kTest, nullptr, nullptr, "", nullptr, false, "--xlsx potrebuje jmeno souboru"},
      {{"--report", "-", "f", "-"}, Mode::kTest, nullptr, nullptr, "", nullptr, false, "jen jednou"},
      {{"--report", "f", "--run="}, Mode::kTest, nullptr, nullptr, "", nullptr, false, "--run chybi ID"},
      {{"--groups"}, Mode::kTest, nullptr, nullptr, "", nullptr, false, "--groups jen spolu s --report"},
  };
  // clang-format on
  for (const Case& c : cases) {
    // The arguments as one line of text, since a failure inside the loop would otherwise not tell
    // which row it belongs to.
    std::string line;
    for (const char* a : c.args) line += std::string(a) + " ";
    SCOPED_TRACE(line);
    ParsedOptions p = parse(c.args);
    // An error row is done after this one check. The parser's options are not looked at, so no row
    // says what they hold after an error.
    if (c.error) {
      // The message is printed on failure because the comparison itself is between two positions
      // and would show just numbers. The row with an escape byte expects '?' in its place, so the
      // message must not pass control bytes on to the terminal.
      EXPECT_NE(p.error.find(c.error), std::string::npos) << p.error;
      continue;
    }
    // A good row needs an empty message. This check does not stop the test, so the fields below
    // are compared even when it fails.
    EXPECT_EQ(p.error, "");
    EXPECT_EQ(p.options.mode, c.mode);
    EXPECT_EQ(p.options.record.value_or("<none>"), c.record ? c.record : "<none>");
    EXPECT_EQ(p.options.candidate.value_or("<none>"), c.candidate ? c.candidate : "<none>");
    // `--report a b - --csv c` expects "a,b,-,c": bare arguments are files too, a lone dash counts
    // as one, and a flag in between does not end the list.
    EXPECT_EQ(joined(p.options.report.files), c.files);
    // The row `--run -x` expects "-x" here, so a value may begin with one dash. A following word
    // with two dashes is not taken as a value: `--record --candidate x` expects the error of a
    // missing value.
    EXPECT_EQ(p.options.report.run.value_or("<none>"), c.run ? c.run : "<none>");
    EXPECT_EQ(p.options.report.csv, c.csv);
  }
}

// Covers the accepted combinations of the report's views; the refused ones are rows of the
// CommandLines test.
TEST(OptionsTest, TheReportsViews) {
  struct Case {
    std::vector<const char*> args;
    // Compared as a whole string, so a row also demands that the flags it does not name are off:
    // with "items" expected, a stray `groups` would give "items groups" and fail.
    const char* flags;  // set, in the order answers items groups
    const char* xlsx;   // null: none
  };
  // `--run` is accepted here beside `--groups` and `--xlsx`, whereas CommandLines has it refused
  // beside `--items` and `--answers`. A change to these rules has to keep both tables in step.
  const Case cases[] = {
      {{"--report", "f", "--answers"}, "answers", nullptr},
      {{"--report", "f", "--items", "--csv"}, "items", nullptr},
      {{"--report", "f", "--groups", "--run", "x"}, "groups", nullptr},
      {{"--report", "f", "--xlsx", "out.xlsx"}, "", "out.xlsx"},
      {{"--report", "f", "--xlsx=out.xlsx", "--run", "Jan"}, "", "out.xlsx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    ParsedOptions p = parse(c.args);
    // Ends the test at the first refused row, because the views of a failed parse would say
    // nothing useful.
    ASSERT_EQ(p.error, "");
    // A reference into `p`, valid until the end of this turn of the loop.
    const ReportOptions& r = p.options.report;
    std::string flags;
    // The first element spells out std::pair so that the list gets its type from it; the bare
    // braces after it are then converted to the same pair. The order here fixes the order of names
    // in the `flags` column.
    for (auto [set, name] :
         {std::pair{r.answers, "answers"}, {r.items, "items"}, {r.groups, "groups"}}) {
      if (set) flags += (flags.empty() ? "" : " ") + std::string(name);
    }
    EXPECT_EQ(flags, c.flags);
    EXPECT_EQ(r.xlsx.value_or("<none>"), c.xlsx ? c.xlsx : "<none>");
  }
}

// `--proctored` belongs to a test run and needs no record, though it may stand with one. Beside
// `--report` or `--serve` it is refused, which rows of the other tests check.
TEST(OptionsTest, ProctoredWithOrWithoutARecord) {
  EXPECT_TRUE(parse({"--proctored"}).options.proctored);
  ParsedOptions p = parse({"--record", "f", "--proctored"});
  EXPECT_EQ(p.error, "");
  EXPECT_TRUE(p.options.proctored);
  EXPECT_EQ(p.options.record.value_or(""), "f");
}

// A rehearsal runs the whole test fast, with or without a record; it is
// no test for a candidate, so it does not go with --proctored, nor with the
// report.
TEST(OptionsTest, Rehearsal) {
  ParsedOptions alone = parse({"--rehearsal"});
  EXPECT_EQ(alone.error, "");
  EXPECT_EQ(alone.options.mode, Mode::kTest);
  EXPECT_TRUE(alone.options.rehearsal);
  // The flag must be off by default. The empty braces are an empty argument list, so the parser
  // sees argc 1 and just the program's name.
  EXPECT_FALSE(parse({}).options.rehearsal);
  ParsedOptions recorded = parse({"--record", "f", "--rehearsal"});
  EXPECT_EQ(recorded.error, "");
  EXPECT_TRUE(recorded.options.rehearsal);
  EXPECT_EQ(recorded.options.record.value_or(""), "f");
  struct Case {
    std::vector<const char*> args;
    const char* error;
  };
  // The first two rows give the two options in opposite order and expect the same text, so the
  // message names the pair in a fixed order and not as typed. The `--serve` row is a complete
  // server command apart from `--rehearsal`, which leaves that as its one conflict.
  const Case refused[] = {
      {{"--rehearsal", "--proctored"}, "--proctored a --rehearsal nelze spojit"},
      {{"--proctored", "--record", "f", "--rehearsal"}, "--proctored a --rehearsal nelze spojit"},
      {{"--rehearsal", "--report", "f"}, "--rehearsal jen pri testu"},
      {{"--serve", "8080", "--record", "f", "--open", "--rehearsal"},
       "--rehearsal a --serve nelze spojit"},
      {{"--rehearsal=1"}, "--rehearsal nema hodnotu"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.error);
    ParsedOptions p = parse(c.args);
    EXPECT_NE(p.error.find(c.error), std::string::npos) << p.error;
  }
}

TEST(OptionsTest, CandidateIds) {
  struct Case {
    // A std::string and not a plain pointer, since some ids are built with a repeat count.
    std::string id;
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
      // Nothing a spreadsheet reads as a formula, nothing that turns text.
      {"=1+1", "zacinat"},
      {"+420", "zacinat"},
      {"-A", "zacinat"},
      {"@SUM(A1)", "zacinat"},
      {"A=1", ""},
      {"Jan\u202eNovak", "smer textu"},
      {"Jan\u2067x", "smer textu"},
      // No two ids that look the same: no blank at either end, no
      // character that shows nothing (marks of direction, zero widths,
      // joiners, fillers).
      {" K1", "mezerou"},
      {"K1 ", "mezerou"},
      {"K1\u00a0", "mezerou"},      // no-break space
      {"\u3000K1", "mezerou"},      // ideographic space
      {"K 1", ""},                  // within, a blank shows
      {"K1\u200e", "neviditelny"},  // LRM
      {"K1\u200f", "neviditelny"},  // RLM
      {"K\u061c1", "neviditelny"},  // ALM
      {"K\u200b1", "neviditelny"},  // zero-width space
      {"K\u200c1", "neviditelny"},  // zero-width non-joiner
      {"K\u200d1", "neviditelny"},  // zero-width joiner
      {"K\u20601", "neviditelny"},  // word joiner
      {"\ufeffK1", "neviditelny"},  // zero-width no-break space
      {"K\u00ad1", "neviditelny"},  // soft hyphen
      {"K\u034f1", "neviditelny"},  // combining grapheme joiner
      {"K\u31641", "neviditelny"},  // Hangul filler
      {"K\u115f1", "neviditelny"},
      {"K\uffa01", "neviditelny"},
      {"K\u180e1", "neviditelny"},      // Mongolian vowel separator
      {"K1\ufe0f", "neviditelny"},      // a variation selector
      {"K1\U000e0041", "neviditelny"},  // a tag character
      {"K\u28001", "neviditelny"},      // the blank braille pattern
      {"Žofie\u0301", ""},              // a combining mark shows, on its letter
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    std::string problem = record::candidateProblem(c.id);
    // Good ids need their own branch: searching for "" finds it at position 0 of any text, so the
    // substring check below would pass whatever the function had answered.
    if (*c.problem == '\0') {
      EXPECT_EQ(problem, "");
    } else {
      EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
  }
}

// The class server's command line (dozovu-serve reads the same table).
TEST(OptionsTest, ServeCommandLines) {
  // Good rows give what the server is to use, error rows just the message. `listen` and `record`
  // are null in the error rows and set in the good ones.
  struct Case {
    std::vector<const char*> args;
    const char* listen;  // null: an error
    const char* record;
    const char* candidates;  // null: none
    bool open;
    const char* site;   // null: none
    const char* error;  // part of the message; null: no error
  };
  // clang-format off
  const Case cases[] = {
      {{"--serve", "8000", "--record", "r", "--candidates", "c.txt"}, "8000", "r", "c.txt", false, nullptr, nullptr},
      {{"--record=r", "--open", "--serve=0.0.0.0:80", "--site", "s"}, "0.0.0.0:80", "r", nullptr, true, "s", nullptr},
      {{"--serve", "8000", "--record", "r"}, nullptr, nullptr, nullptr, false, nullptr, "--candidates SEZNAM"},
      {{"--serve", "8000", "--record", "r", "--open", "--candidates", "c"}, nullptr, nullptr, nullptr, false, nullptr, "nelze spojit"},
      {{"--serve", "8000", "--open"}, nullptr, nullptr, nullptr, false, nullptr, "--serve potrebuje --record"},
      {{"--serve", "8000", "--record", "r", "--open", "--report", "f"}, nullptr, nullptr, nullptr, false, nullptr, "nelze spojit"},
      {{"--serve", "8000", "--record", "r", "--open", "--candidate", "A"}, nullptr, nullptr, nullptr, false, nullptr, "jen pri testu"},
      {{"--serve", "8000", "--record", "r", "--open", "--proctored"}, nullptr, nullptr, nullptr, false, nullptr, "jen pri testu"},
      {{"--serve", "8000", "--record", "r", "--open", "--csv"}, nullptr, nullptr, nullptr, false, nullptr, "--csv jen spolu s --report"},
      {{"--serve", "8000", "--record", "r", "--open", "--open"}, nullptr, nullptr, nullptr, false, nullptr, "dvakrat"},
      {{"--serve", "--record", "r", "--open"}, nullptr, nullptr, nullptr, false, nullptr, "--serve chybi hodnota"},
      {{"--open", "--record", "r"}, nullptr, nullptr, nullptr, false, nullptr, "--open jen spolu s --serve"},
      {{"--site", "s"}, nullptr, nullptr, nullptr, false, nullptr, "--site jen spolu s --serve"},
      {{"--record", "r", "--candidates", "c"}, nullptr, nullptr, nullptr, false, nullptr, "--candidates jen spolu s --serve"},
  };
  // clang-format on
  for (const Case& c : cases) {
    std::string shown;
    for (const char* a : c.args) shown += std::string(a) + " ";
    SCOPED_TRACE(shown);
    ParsedOptions p = parse(c.args);
    // The error column alone decides which kind of row this is; `listen` is not consulted.
    if (c.error != nullptr) {
      EXPECT_NE(p.error.find(c.error), std::string::npos) << p.error;
      // Leaving here also keeps the null `listen` and `record` of an error row away from the
      // comparisons below, where a null pointer cannot be read as text.
      continue;
    }
    // Stops the test if a good row is refused, before the server's fields are read.
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.options.mode, Mode::kServe);
    // The address is expected back as typed, with host and port still in one string: `--serve
    // 8000` gives "8000".
    EXPECT_EQ(p.options.serve.listen, c.listen);
    EXPECT_EQ(p.options.serve.record, c.record);
    // Presence is compared first, as two booleans, because the column may be null and must then
    // not be compared as text.
    EXPECT_EQ(p.options.serve.candidates.has_value(), c.candidates != nullptr);
    if (c.candidates != nullptr) {
      EXPECT_EQ(*p.options.serve.candidates, c.candidates);
    }
    EXPECT_EQ(p.options.serve.open, c.open);
    EXPECT_EQ(p.options.serve.site.has_value(), c.site != nullptr);
    // In server mode the value of `--record` goes to `serve.record`, and the test run's own
    // `record` stays empty. Code that starts a test must therefore not expect to find the server's
    // file there.
    EXPECT_FALSE(p.options.record.has_value()) << "no test run's record";
  }
}

}  // namespace
}  // namespace dozovu::app

namespace dozovu::app {
namespace {

// Covers the report's options that filter runs, add norms, write a merged archive or make a sheet.
// The table checks which of them go together and where bare arguments land; the single values are
// checked after the loop.
TEST(OptionsTest, TheArchivesFiltersNormsAndSheets) {
  struct Case {
    std::vector<const char*> args;
    const char* files;  // the report's, joined with ","; null: an error
    // Has two meanings, chosen by `files`: the joined norms in a good row, a part of the message
    // in an error row.
    const char* norms;  // joined; or the error's part
    // `--erase` may be repeated and collects its values in order, in either spelling: `--erase A
    // --erase=B` gives "A,B". `--first` given twice is an error instead.
    const char* erase;
  };
  // clang-format off
  const Case cases[] = {
      // Bare arguments belong to the last of --report and --norms before them.
      {{"--report", "f", "--norms", "r1", "r2", "--csv", "r3"}, "f", "r1,r2,r3", ""},
      {{"--norms", "r1", "--report", "f", "g"}, "f,g", "r1", ""},
      {{"--report", "f", "--merge", "o", "--erase", "A", "--erase=B", "--force"}, "f", "", "A,B"},
      {{"--report", "f", "--since", "2026-12-24", "--until", "2026-12-25T10:00", "--host", "pc",
        "--candidate-prefix", "K-", "--first"}, "f", "", ""},
      {{"--report", "f", "--sheet", "o.html", "--run", "x", "--norms", "r"}, "f", "r", ""},
      {{"--report", "f", "--since", "2026-12-24 10:00:30", "--until", "2026-12-24"}, "f", "", ""},
      // What does not go together, or is no value.
      {{"--report", "f", "--erase", "A"}, nullptr, "--erase jen spolu s --merge", ""},
      {{"--report", "f", "--force"}, nullptr, "--force jen spolu s --merge", ""},
      {{"--report", "f", "--merge", "o", "--csv"}, nullptr, "--merge zapisuje cely zaznam", ""},
      {{"--report", "f", "--merge", "o", "--since", "2026-12-01"}, nullptr, "--merge zapisuje", ""},
      {{"--report", "f", "--merge", "o", "--norms", "r"}, nullptr, "--merge zapisuje", ""},
      {{"--report", "f", "--merge", "-"}, nullptr, "--merge potrebuje jmeno souboru", ""},
      {{"--report", "f", "--merge", "o", "--erase="}, nullptr, "--erase chybi ID", ""},
      {{"--report", "f", "--since", "2026-13-01"}, nullptr, "--since chce datum", ""},
      {{"--report", "f", "--until", "24.12.2026"}, nullptr, "--until chce datum", ""},
      {{"--report", "f", "--since", "2026-12-25", "--until", "2026-12-24"}, nullptr, "je az po --until", ""},
      {{"--report", "f", "--host="}, nullptr, "--host chybi jmeno", ""},
      {{"--report", "f", "--candidate-prefix="}, nullptr, "--candidate-prefix chybi", ""},
      {{"--report", "f", "--run", "x", "--first"}, nullptr, "--run vybira jeden beh", ""},
      {{"--report", "f", "--run", "x", "--host", "pc"}, nullptr, "--run vybira jeden beh", ""},
      {{"--report", "f", "--sheet", "s", "--csv"}, nullptr, "list --sheet je stranka k tisku", ""},
      {{"--report", "f", "--sheet", "s", "--xlsx", "b"}, nullptr, "list --sheet", ""},
      {{"--report", "f", "--sheet="}, nullptr, "--sheet potrebuje jmeno", ""},
      {{"--report", "f", "--norms", "r", "--items"}, nullptr, "normy (--norms) patri", ""},
      {{"--report", "f", "--norms", "-"}, nullptr, "ne standardni vstup", ""},
      {{"--report", "f", "--first", "--first"}, nullptr, "--first je uvedeno dvakrat", ""},
      {{"--report", "f", "--candidate", "x"}, nullptr, "--candidate jen spolu s --record", ""},
      {{"--record", "r", "--first"}, nullptr, "--first jen spolu s --report", ""},
      {{"--serve", "8000", "--record", "r", "--open", "--merge", "o"}, nullptr, "--merge jen spolu s --report", ""},
  };
  // clang-format on
  for (const Case& c : cases) {
    std::string line;
    for (const char* a : c.args) line += std::string(a) + " ";
    SCOPED_TRACE(line);
    ParsedOptions p = parse(c.args);
    // A null `files` marks an error row. A good row without files could not be written in this
    // table, but each good row here has `--report f`.
    if (c.files == nullptr) {
      EXPECT_NE(p.error.find(c.norms), std::string::npos) << p.error;
      continue;
    }
    ASSERT_EQ(p.error, "");
    const ReportOptions& r = p.options.report;
    EXPECT_EQ(p.options.mode, Mode::kReport);
    EXPECT_EQ(joined(r.files), c.files);
    // In the first row `--csv` stands between r2 and r3, yet r3 still joins the norms, giving
    // "r1,r2,r3": a flag without a value does not change where bare arguments go.
    EXPECT_EQ(joined(r.norms), c.norms);
    EXPECT_EQ(joined(r.erase), c.erase);
  }
  // One command line with all the filters and a sheet, to check that each value reaches its own
  // field; the table row with the same filters checks just the three lists.
  ParsedOptions p = parse({"--report", "f", "--since", "2026-12-24", "--until", "2026-12-25T10:00",
                           "--host", "pc", "--candidate-prefix", "K-", "--first", "--sheet", "s"});
  ASSERT_EQ(p.error, "");
  const ReportOptions& r = p.options.report;
  // Both limits are expected back as the text that was typed; a day given without a time is not
  // filled out with one.
  EXPECT_EQ(r.since.value_or(""), "2026-12-24");
  EXPECT_EQ(r.until.value_or(""), "2026-12-25T10:00");
  EXPECT_EQ(r.host.value_or(""), "pc");
  EXPECT_EQ(r.candidatePrefix.value_or(""), "K-");
  EXPECT_TRUE(r.first);
  EXPECT_EQ(r.sheet.value_or(""), "s");
  // `--merge` needs a command line of its own, as it is refused beside filters such as `--since`.
  // The assignment replaces the object that `r` refers to, so the checks through `r` have to come
  // before this line.
  p = parse({"--report", "f", "--merge", "o", "--force"});
  EXPECT_EQ(p.options.report.merge.value_or(""), "o");
  EXPECT_TRUE(p.options.report.force);
}

}  // namespace
}  // namespace dozovu::app
