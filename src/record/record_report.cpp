/*
 * Turns the JSON Lines text of a record into runs and prints them, as one row per run or one run
 * in detail. runReport loads the whole file into memory, hands it to readRecord, names the skipped
 * lines on `err` and then picks the printer. The small field readers throw Unreadable and
 * readRecord catches it line by line, so a bad line costs only itself. Lines are joined to their
 * run by id, so the lines of several runs may be mixed. Both printers send their rows through
 * csvRow or tableRows, which pass each cell through printable.
 */
#include "record/record_report.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>

#include "items/rating.h"
#include "record/record_text.h"

namespace dozovu::record {
namespace {

using nlohmann::json;

// A line that does not hold what its kind needs.
struct Unreadable {
  // The reason alone: readRecord puts the line number before it where it catches.
  std::string why;
};

// The reference points into `j`, so it must not outlive the parsed line. find is used because
// operator[] on a const json must not be given a missing key.
const json& field(const json& j, const char* name) {
  auto it = j.find(name);
  if (it == j.end()) throw Unreadable{std::string("chybi pole \"") + name + "\""};
  return *it;
}

[[noreturn]] void wrongField(const char* name) {
  throw Unreadable{std::string("pole \"") + name + "\" ma spatnou hodnotu"};
}

std::string text(const json& j, const char* name) {
  const json& v = field(j, name);
  if (!v.is_string()) wrongField(name);
  return v.get<std::string>();
}

// Null and missing differ here: null gives nullopt, a missing field throws. A start line must
// therefore carry `candidate` even when there is none.
std::optional<std::string> textOrNull(const json& j, const char* name) {
  const json& v = field(j, name);
  if (v.is_null()) return std::nullopt;
  if (!v.is_string()) wrongField(name);
  return v.get<std::string>();
}

// Both bounds are allowed values. Only JSON integers pass: 5 does, 5.0 and "5" do not. Callers
// rely on the range when they narrow to int, and printRun when it indexes arrays by group.
long integer(const json& j, const char* name, long lowest, long highest) {
  const json& v = field(j, name);
  if (!v.is_number_integer()) wrongField(name);
  long n = v.get<long>();
  if (n < lowest || n > highest) wrongField(name);
  return n;
}

// Integers and fractions both pass, so 12 and 12.5 are fine; so is zero, but nothing below it.
double number(const json& j, const char* name) {
  const json& v = field(j, name);
  if (!v.is_number() || v.get<double>() < 0) wrongField(name);
  return v.get<double>();
}

constexpr std::string_view kEndings[] = {"finished",   "time-out",      "quit",  "break",
                                         "error-stop", "lost-terminal", "signal"};

// `typed` decides when both fields are there. Typed text is put in quotes, so an empty answer
// still shows as "" and a typed 12 differs from a picked entry. Two picks are joined, as in 2
// RYCHLY + 5 POMALU.
std::string answerOf(const json& j) {
  if (j.contains("typed")) return "\"" + text(j, "typed") + "\"";
  const json& picks = field(j, "picks");
  if (!picks.is_array() || picks.empty() || picks.size() > 2) wrongField("picks");
  std::string out;
  for (const json& p : picks) {
    // Checked first so that the message names `picks`; the lookup below would complain of a
    // missing `entry` instead.
    if (!p.is_object()) wrongField("picks");
    if (!out.empty()) out += " + ";
    out += std::to_string(integer(p, "entry", 1, 99)) + " " + text(p, "text");
  }
  return out;
}

// to_chars ignores the locale, so the decimal mark is a point everywhere: 12.5 gives 12.500. It
// writes no terminating zero, hence the end taken from r.ptr.
std::string fixed3(double value) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 3);
  return std::string(buf, r.ptr);
}

// The fewest digits that read back as the same double: 50 gives 50, 67.5 gives 67.5.
std::string shortest(double value) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

// Rounds before splitting, so the seconds never show as 60: 119.6 becomes 120 and prints as 2:00.
// Minutes are not folded into hours: 3725 gives 62:05.
std::string clockText(double seconds) {
  long s = std::lround(seconds);
  std::string sec = std::to_string(s % 60);
  return std::to_string(s / 60) + ":" + (sec.size() < 2 ? "0" : "") + sec;
}

std::string endingLabel(const std::optional<RunEnd>& end) {
  if (!end) return "neskoncil";
  static const std::map<std::string, std::string, std::less<>> kLabels = {
      {"finished", "dokoncen"},         {"time-out", "vyprsel cas"},
      {"quit", "konec v nabidce"},      {"break", "preruseno (Ctrl+C)"},
      {"error-stop", "chyba programu"}, {"lost-terminal", "ztraceny terminal"},
      {"signal", "ukoncen signalem"}};
  // Each name in kEndings has a label above, so the fallback matters only for a RunEnd that
  // readRecord did not fill.
  auto it = kLabels.find(end->how);
  return it == kLabels.end() ? end->how : it->second;
}

// readRecord accepts any string as `started`, so the size is tested before index 10 is touched.
// Text of another shape stays as it is, apart from a final Z.
std::string startedText(const RunRecord& run) {
  if (!run.started) return "?";
  std::string s = *run.started;
  if (s.size() >= 19 && s[10] == 'T') s[10] = ' ';
  if (!s.empty() && s.back() == 'Z') s.pop_back();
  return s;
}

// RFC 4180: quoted where the field needs it, lines ending in CR LF.
std::string csvField(std::string_view value) {
  if (value.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(value);
  std::string out = "\"";
  for (char c : value) {
    // A quote inside is doubled, so the typed answer "12", which carries its own quotes, leaves as
    // """12""".
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// printable comes before the quoting: a line break inside a field is already a '?' by then, and
// each row stays on one line.
void csvRow(std::ostream& out, const std::vector<std::string>& fields) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out << ',';
    out << csvField(printable(fields[i]));
  }
  out << "\r\n";
}

// Columns for people: each cell padded to the widest in its column, text to
// the left, numbers to the right.
void tableRows(std::ostream& out, const std::vector<std::vector<std::string>>& rows,
               const std::vector<bool>& rightAligned) {
  // `rightAligned` sets the number of columns; a row with more cells than it has flags would index
  // past the end of both vectors.
  std::vector<std::size_t> widths(rightAligned.size(), 0);
  for (const auto& row : rows) {
    for (std::size_t c = 0; c < row.size(); ++c)
      widths[c] = std::max(widths[c], shownLength(row[c]));
  }
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t c = 0; c < row.size(); ++c) {
      std::string cell = printable(row[c]);
      // Measured in code points, as the widths are; counting bytes would shift the columns after
      // an accented letter. The width is the column's maximum, so the subtraction cannot wrap
      // below zero.
      std::string pad(widths[c] - shownLength(row[c]), ' ');
      if (c > 0) line += "  ";
      line += rightAligned[c] ? pad + cell : cell + pad;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out << line << '\n';
  }
}

}  // namespace

int RunRecord::correctItems() const {
  int n = 0;
  for (const ItemRow& i : items) n += i.correct ? 1 : 0;
  return n;
}

RecordContents readRecord(std::string_view all) {
  RecordContents record;
  // Run id to index in record.runs. An index stays right when push_back moves the runs; a pointer
  // would not.
  std::map<std::string, std::size_t, std::less<>> byId;
  // Makes an empty run at the first sight of an id, whichever kind of line brings it, so items
  // without a start line are kept. The reference holds only until the next call, which may move
  // the vector.
  auto runFor = [&](const std::string& id) -> RunRecord& {
    auto [it, added] = byId.emplace(id, record.runs.size());
    if (added) record.runs.push_back(RunRecord{id, {}, {}, {}, 0, 0, {}});
    return record.runs[it->second];
  };
  int lineNumber = 0;
  while (!all.empty()) {
    std::size_t newline = all.find('\n');
    std::string_view line = all.substr(0, newline);
    // The last line may lack its newline. npos + 1 would wrap to 0 and the loop would never end,
    // so that case removes all that is left.
    all.remove_prefix(newline == std::string_view::npos ? all.size() : newline + 1);
    ++lineNumber;
    // Blank lines are no problem, but they are already counted, so the reported numbers match
    // those of a text editor. The \r covers files with CR LF endings.
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
    try {
      json j = json::parse(line, nullptr, false);
      if (j.is_discarded()) throw Unreadable{"neni platny JSON"};
      if (!j.is_object()) throw Unreadable{"neni objekt JSON"};
      std::string kind = text(j, "record");
      std::string id = text(j, "run");
      if (id.empty()) wrongField("run");
      if (kind == "start") {
        // The wide range lets a format such as 3 reach the next line, which calls it unknown
        // instead of calling the field wrong.
        long format = integer(j, "format", 1, 1000000);
        if (format > 2) throw Unreadable{"neznamy format " + std::to_string(format)};
        std::string started = text(j, "started");
        std::optional<std::string> candidate = textOrNull(j, "candidate");
        // Called only once the fields have passed. Earlier, a refused line could leave an empty
        // run behind in the report; the other branches keep the same order.
        RunRecord& run = runFor(id);
        // The first start line stands; a second one for the same run is reported and changes
        // nothing.
        if (run.started) throw Unreadable{"druhy zacatek behu"};
        run.started = started;
        run.candidate = candidate;
      } else if (kind == "item") {
        ItemRow row;
        row.item = static_cast<int>(integer(j, "item", 1, 80));
        row.group = static_cast<int>(integer(j, "group", 1, 8));
        row.answer = answerOf(j);
        const json& correct = field(j, "correct");
        if (!correct.is_boolean()) wrongField("correct");
        row.correct = correct.get<bool>();
        row.seconds = number(j, "seconds");
        runFor(id).items.push_back(row);
      } else if (kind == "pause") {
        // Cause and time are read only to check them: the values are dropped, but a line without
        // them is refused.
        text(j, "cause");
        number(j, "at");
        double seconds = number(j, "seconds");
        RunRecord& run = runFor(id);
        ++run.pauses;
        run.pausedSeconds += seconds;
      } else if (kind == "countdown") {
        // Checked and counted, but it creates no run: an id seen only here gets no row in the
        // table.
        number(j, "at");
      } else if (kind == "end") {
        RunEnd end;
        end.how = text(j, "how");
        bool known = false;
        for (std::string_view e : kEndings) known = known || e == end.how;
        if (!known) wrongField("how");
        // A null score becomes 0, while a missing one goes on to integer() and throws. contains()
        // must come first, because operator[] on a non-const json would insert the missing key as
        // null.
        end.score = j.contains("score") && j["score"].is_null()
                        ? 0
                        : static_cast<int>(integer(j, "score", 0, 80));
        end.percentage =
            j.contains("percentage") && j["percentage"].is_null() ? 0 : number(j, "percentage");
        const json& band = field(j, "band");
        if (!band.is_null()) end.band = static_cast<int>(integer(j, "band", 1, 8));
        end.rating = textOrNull(j, "rating");
        end.testSeconds = number(j, "testSeconds");
        RunRecord& run = runFor(id);
        if (run.end) throw Unreadable{"druhy konec behu"};
        run.end = end;
      } else {
        throw Unreadable{"neznamy druh zaznamu"};
      }
      // Reached only when nothing above threw, so each line that is not blank counts either here
      // or in the problems.
      ++record.linesRead;
    } catch (const Unreadable& u) {
      record.problems.push_back("radek " + std::to_string(lineNumber) + ": " + u.why);
    }
  }
  return record;
}

void printRunTable(const RecordContents& record, bool csv, std::ostream& out) {
  std::vector<std::vector<std::string>> rows;
  rows.push_back(csv ? std::vector<std::string>{"run", "started", "candidate", "score",
                                                "percentage", "band", "seconds", "end"}
                     : std::vector<std::string>{"Beh", "Zacatek (UTC)", "Uchazec", "Body", "%",
                                                "Pasmo", "Cas", "Konec"});
  for (const RunRecord& run : record.runs) {
    // The end line's own score is shown as stated, not recounted. A run without one gets the count
    // of its correct items, and its percentage is worked out from that.
    int score = run.end ? run.end->score : run.correctItems();
    // The qualification is needed: the new variable already hides the function of the same name
    // here.
    double percentage = run.end ? run.end->percentage : dozovu::percentage(score);
    std::string band = run.end && run.end->band ? std::to_string(*run.end->band) : (csv ? "" : "-");
    std::string time = run.end
                           ? (csv ? fixed3(run.end->testSeconds) : clockText(run.end->testSeconds))
                           : (csv ? "" : "-");
    // Eight characters keep the table narrow and can be given back to findRun as the beginning of
    // an id. The CSV keeps the whole id.
    rows.push_back({csv ? run.id : run.id.substr(0, 8),
                    csv ? run.started.value_or("") : startedText(run),
                    run.candidate.value_or(csv ? "" : "-"), std::to_string(score),
                    shortest(percentage), band, time, endingLabel(run.end)});
  }
  if (csv) {
    for (const auto& row : rows) csvRow(out, row);
  } else {
    tableRows(out, rows, {false, false, false, true, true, true, true, false});
  }
}

void printRun(const RunRecord& run, bool csv, std::ostream& out) {
  // Indexed by the group itself, 1 to 8, so slot 0 stays unused. readRecord has already refused
  // groups outside that range.
  int groupScore[9] = {};
  int groupItems[9] = {};
  for (const ItemRow& i : run.items) {
    groupItems[i.group] += 1;
    groupScore[i.group] += i.correct ? 1 : 0;
  }
  if (csv) {
    // One header serves two kinds of row, told apart by `row`. Each leaves the other's columns
    // empty, so every row has seven fields.
    csvRow(out, {"row", "item", "group", "answer", "correct", "seconds", "score"});
    for (const ItemRow& i : run.items) {
      csvRow(out, {"item", std::to_string(i.item), std::to_string(i.group), i.answer,
                   i.correct ? "1" : "0", fixed3(i.seconds), ""});
    }
    for (int g = 1; g <= 8; ++g)
      csvRow(out, {"group", "", std::to_string(g), "", "", "", std::to_string(groupScore[g])});
    // The CSV ends here; the ending and the pauses appear only in the text form.
    return;
  }
  out << "Beh " << printable(run.id) << ", zacatek " << startedText(run) << " UTC, uchazec "
      << printable(run.candidate.value_or("-")) << "\n";
  if (run.end) {
    out << "Konec: " << endingLabel(run.end) << ", " << run.end->score << " spravne ("
        << shortest(run.end->percentage) << " %)";
    if (run.end->band) out << ", pasmo " << *run.end->band;
    out << ", cas testu " << clockText(run.end->testSeconds) << "\n";
    if (run.end->rating) out << "Hodnoceni: " << printable(*run.end->rating) << "\n";
  } else {
    out << "Konec: neskoncil (" << run.correctItems() << " spravne v zapsanych otazkach)\n";
  }
  if (run.pauses > 0)
    out << "Prestavky: " << run.pauses << ", celkem " << fixed3(run.pausedSeconds) << " s\n";
  out << "\n";
  std::vector<std::vector<std::string>> rows = {
      {"Otazka", "Skupina", "Odpoved", "Vysledek", "Cas (s)"}};
  for (const ItemRow& i : run.items) {
    rows.push_back({std::to_string(i.item), std::to_string(i.group), i.answer,
                    i.correct ? "spravne" : "spatne", fixed3(i.seconds)});
  }
  tableRows(out, rows, {true, true, false, false, true});
  out << "\n";
  rows = {{"Skupina", "Spravne", "Zodpovezeno"}};
  // Groups without items get a row of zeros, so the table has eight rows for any run.
  for (int g = 1; g <= 8; ++g) {
    rows.push_back(
        {std::to_string(g), std::to_string(groupScore[g]), std::to_string(groupItems[g])});
  }
  tableRows(out, rows, {true, true, true});
}

// With runs ab12 and ab34, ab1 finds the first, while ab fits both and gives null. An empty id is
// not taken as a beginning, which would fit every run. The result points into `record` and must
// not outlive it.
const RunRecord* findRun(const RecordContents& record, std::string_view id) {
  const RunRecord* found = nullptr;
  for (const RunRecord& run : record.runs) {
    if (run.id == id) return &run;
    if (!id.empty() && run.id.compare(0, id.size(), id) == 0) {
      if (found) return nullptr;
      found = &run;
    }
  }
  return found;
}

int runReport(const std::string& path, const std::optional<std::string>& run, bool csv,
              std::ostream& out, std::ostream& err) {
  std::string shown = "'" + printable(path) + "'";
  // Returns the exit code along with printing, so a failure can leave by `return cannot(...)`.
  auto cannot = [&](const std::string& why) {
    err << "dozovu: zaznam " << shown << " nelze cist: " << why << ".\n";
    return 1;
  };
  // O_NOCTTY keeps a terminal device given as the path from becoming the controlling terminal.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return cannot(std::strerror(errno));
  struct stat st {};
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    return cannot("je to slozka, ne soubor");
  }
  std::string text;
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      // A signal came before any data; nothing is lost, so read again.
      if (errno == EINTR) continue;
      // Saved first, since close() may change errno.
      int e = errno;
      close(fd);
      return cannot(std::strerror(e));
    }
    text.append(buf, static_cast<std::size_t>(n));
  }
  close(fd);

  RecordContents record = readRecord(text);
  for (const std::string& p : record.problems)
    err << "dozovu: zaznam " << shown << ", " << p << ", preskocen.\n";
  // An empty file has no problems either, so it is not a failure: without `run` it prints just the
  // header row.
  if (record.linesRead == 0 && !record.problems.empty()) return cannot("zadny radek neni citelny");
  if (run) {
    const RunRecord* found = findRun(record, *run);
    if (!found) {
      err << "dozovu: beh '" << printable(*run) << "' v zaznamu " << shown
          << " neni (nebo neni jednoznacny).\n";
      return 1;
    }
    printRun(*found, csv, out);
    return 0;
  }
  printRunTable(record, csv, out);
  return 0;
}

}  // namespace dozovu::record
