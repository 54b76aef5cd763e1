#include "report/report_views.h"

#include <algorithm>

#include "record/record_text.h"
#include "report/report_text.h"
#include "report/right_answer.h"

namespace dozovu::report {
namespace {

constexpr const char* kDateTime = "yyyy-mm-dd hh:mm:ss";

std::string shortId(std::string_view id) {
  return std::string(id.substr(0, 8));
}

std::string causeLabel(record::Cause c) {
  switch (c) {
    case record::Cause::kPauseKey:
      return "klavesa pauzy";
    case record::Cause::kSuspend:
      return "pozastaveni (Ctrl+Z)";
    case record::Cause::kTooSmall:
      return "male okno";
    case record::Cause::kHidden:
      return "skryta karta";
    case record::Cause::kStopped:
      return "program zastaven zvenci";
  }
  return "";
}

// Why the record does not hold the run whole, for people.
std::string incompleteText(const RunSummary& run) {
  std::vector<std::string> why;
  if (!run.hasStart) why.emplace_back("chybi uvodni radek");
  if (run.damaged) why.emplace_back("poskozeny radek");
  if (run.gap) why.push_back("chybi " + integerText(run.missing) + " radku cislovani");
  std::string out;
  for (const std::string& w : why) out += (out.empty() ? "" : ", ") + w;
  return out;
}

std::string optionalFixed(const std::optional<double>& x, int decimals) {
  return x ? fixedText(*x, decimals) : std::string();
}

Cell optionalNumber(const std::optional<double>& x) {
  return x ? numberCell(*x) : Cell{};
}

}  // namespace

std::string endLabel(const RunSummary& run) {
  if (!run.complete()) return "zaznam neuplny";
  if (!run.hasEnd) return "neskoncil";
  return std::string(record::labelOf(run.how));
}

std::string startText(const RunSummary& run) {
  if (!run.hasStart) return "";
  return run.hasLocal ? run.local.plainText() : run.started.plainText() + " UTC";
}

std::string answerText(const RecordLine& item) {
  if (item.pickCount == 0) return "\"" + item.typed + "\"";
  std::string out;
  for (int i = 0; i < item.pickCount; ++i) {
    const Pick& p = item.picks[static_cast<std::size_t>(i)];
    if (i > 0) out += " + ";
    out += integerText(p.entry) + " " + p.text;
  }
  return out;
}

std::vector<Column> runColumns(bool workbook) {
  std::vector<Column> c = {{"run", 38}, {"candidate", 20}};
  if (workbook) {
    c.push_back({"started (local time, UTC for format 1)", 21, kDateTime});
    c.push_back({"utc_offset", 10});
  } else {
    c.push_back({"started", 21});
    c.push_back({"local", 26});
  }
  c.insert(c.end(), {{"host", 16}, {"version", 9}, {"format", 7}, {"end", 14}});
  if (workbook) c.push_back({"end_label", 20});
  c.insert(c.end(), {{"complete", 9},
                     {"score", 7},
                     {"percentage", 11, "0.00"},
                     {"band", 6},
                     {"rating", 60},
                     {"answered", 9},
                     {"right", 7},
                     {"pauses", 7},
                     {"paused_seconds", 15, "0.000"},
                     {"test_seconds", 13, "0.000"}});
  c.push_back(workbook ? Column{"ended (local time, UTC for format 1)", 21, kDateTime}
                       : Column{"ended", 21});
  return c;
}

std::vector<Cell> runCells(const RunStore& store, const RunSummary& run, bool workbook) {
  std::vector<Cell> c;
  c.push_back(textCell(run.id));
  c.push_back(run.hasCandidate ? textCell(run.candidate) : Cell{});
  if (workbook) {
    c.push_back(run.hasStart ? timeCell(run.hasLocal ? run.local : run.started) : Cell{});
    c.push_back(run.hasStart ? textCell(run.hasLocal ? run.local.offsetText() : "UTC") : Cell{});
  } else {
    c.push_back(run.hasStart ? timeCell(run.started) : Cell{});
    c.push_back(run.hasStart && run.hasLocal ? timeCell(run.local) : Cell{});
  }
  c.push_back(run.host != 0 ? textCell(store.text(run.host)) : Cell{});
  c.push_back(run.hasStart ? textCell(store.text(run.version)) : Cell{});
  c.push_back(run.hasStart ? intCell(run.format) : Cell{});
  c.push_back(run.hasEnd ? textCell(record::nameOf(run.how)) : Cell{});
  if (workbook) c.push_back(textCell(endLabel(run)));
  c.push_back(boolCell(run.complete()));
  c.push_back(run.scoreShown() ? intCell(run.score) : Cell{});
  c.push_back(run.scoreShown() ? numberCell(run.percentage) : Cell{});
  c.push_back(run.ratedShown() && run.hasBand ? intCell(run.band) : Cell{});
  c.push_back(run.ratedShown() && run.rating != 0 ? textCell(store.text(run.rating)) : Cell{});
  c.push_back(intCell(run.answeredShown()));
  c.push_back(intCell(run.rightLines));
  c.push_back(intCell(run.pausesShown()));
  c.push_back(numberCell(run.pausedSecondsShown()));
  c.push_back(run.hasEnd ? numberCell(run.testSeconds) : Cell{});
  if (!run.hasEnded) {
    c.emplace_back();
  } else if (workbook && run.hasLocal) {
    c.push_back(timeCell(run.ended.shiftedTo(run.local.offsetMinutes)));
  } else {
    c.push_back(timeCell(run.ended));
  }
  return c;
}

void printRunTable(const std::vector<const RunSummary*>& runs, Output& out) {
  TextTable::print(
      out,
      {"Beh", "Zacatek", "Uchazec", "Body", "%", "Pasmo", "Odpovedi", "Prestavky", "Cas", "Konec"},
      {false, false, false, true, true, true, true, true, true, false}, runs.size(),
      [&](std::size_t i, std::vector<std::string>& row) {
        const RunSummary& run = *runs[i];
        bool scored = run.scoreShown();
        row = {shortId(run.id),
               startText(run),
               run.hasCandidate ? std::string(run.candidate) : std::string(),
               scored ? integerText(run.score) : "",
               scored ? shortestText(run.percentage) : "",
               run.ratedShown() && run.hasBand ? integerText(run.band) : "",
               integerText(run.answeredShown()),
               integerText(run.pausesShown()),
               run.hasEnd && run.how != record::Ending::kQuit ? clockText(run.testSeconds) : "",
               endLabel(run)};
      });
}

std::vector<Column> answerColumns(bool workbook) {
  return {{"run", 38},
          {"candidate", 20},
          workbook ? Column{"started (local time, UTC for format 1)", 21, kDateTime}
                   : Column{"started", 21},
          {"item", 6},
          {"group", 6},
          {"pick1_entry", 12},
          {"pick1_text", 16},
          {"pick2_entry", 12},
          {"pick2_text", 16},
          {"typed", 16},
          {"right_answer", 34},
          {"correct", 8},
          {"seconds", 9, "0.000"},
          {"at", 10, "0.000"}};
}

std::vector<Cell> answerCells(const RunSummary& run, const RecordLine& item, bool workbook) {
  std::vector<Cell> c;
  c.push_back(textCell(run.id));
  c.push_back(run.hasCandidate ? textCell(run.candidate) : Cell{});
  if (!run.hasStart) {
    c.emplace_back();
  } else {
    c.push_back(timeCell(workbook && run.hasLocal ? run.local : run.started));
  }
  c.push_back(intCell(item.item));
  c.push_back(intCell(item.group));
  for (std::size_t i = 0; i < 2; ++i) {
    if (static_cast<int>(i) < item.pickCount) {
      c.push_back(intCell(item.picks[i].entry));
      c.push_back(textCell(item.picks[i].text));
    } else {
      c.emplace_back();
      c.emplace_back();
    }
  }
  c.push_back(item.pickCount == 0 ? textCell(item.typed) : Cell{});
  c.push_back(textCell(rightAnswerText(item.item)));
  c.push_back(boolCell(item.correct));
  c.push_back(numberCell(item.seconds));
  c.push_back(item.hasAt ? numberCell(item.at) : Cell{});
  return c;
}

AnswerText::AnswerText(Output& out, const std::vector<const RunSummary*>& runs) : out_(out) {
  for (const RunSummary* run : runs) {
    if (run->hasCandidate)
      candidateWidth_ = std::max(candidateWidth_, record::shownLength(run->candidate));
    startWidth_ = std::max(startWidth_, record::shownLength(startText(*run)));
  }
  out_.write(padded("Beh", 8, false) + "  " + padded("Uchazec", candidateWidth_, false) + "  " +
             padded("Zacatek", startWidth_, false) +
             "  Otazka  Skupina  Vysledek   Cas (s)  Od startu (s)  Odpoved\n");
}

std::string AnswerText::padded(const std::string& text, std::size_t width, bool right) const {
  std::string cell = record::printable(text);
  std::size_t w = record::shownLength(text);
  std::string pad(w < width ? width - w : 0, ' ');
  return right ? pad + cell : cell + pad;
}

void AnswerText::row(const RunSummary& run, const RecordLine& item) {
  std::string line =
      padded(shortId(run.id), 8, false) + "  " +
      padded(run.hasCandidate ? std::string(run.candidate) : "", candidateWidth_, false) + "  " +
      padded(startText(run), startWidth_, false) + "  " + padded(integerText(item.item), 6, true) +
      "  " + padded(integerText(item.group), 7, true) + "  " +
      padded(item.correct ? "spravne" : "spatne", 8, false) + "  " +
      padded(fixedText(item.seconds, 3), 8, true) + "  " +
      padded(item.hasAt ? fixedText(item.at, 3) : "", 13, true) + "  " +
      record::printable(answerText(item));
  while (!line.empty() && line.back() == ' ') line.pop_back();
  out_.write(line + "\n");
}

std::vector<Column> groupColumns() {
  return {{"run", 38},  {"candidate", 20}, {"started", 21}, {"group", 6},
          {"items", 6}, {"answered", 9},   {"right", 7}};
}

std::vector<Cell> groupCells(const RunSummary& run, int group) {
  int first = (group - 1) * 10 + 1;
  return {textCell(run.id),
          run.hasCandidate ? textCell(run.candidate) : Cell{},
          run.hasStart ? timeCell(run.started) : Cell{},
          intCell(group),
          intCell(10),
          intCell(run.reached.countIn(first, first + 9)),
          intCell(run.right.countIn(first, first + 9))};
}

void printGroupTable(const std::vector<const RunSummary*>& runs, Output& out) {
  std::vector<std::string> header = {"Beh", "Uchazec"};
  std::vector<bool> right = {false, false};
  for (int g = 1; g <= 8; ++g) {
    header.push_back("Sk. " + integerText(g));
    right.push_back(true);
  }
  header.emplace_back("Celkem");
  right.push_back(true);
  out.write("Spravne odpovedi/zodpovezene otazky ve skupinach\n\n");
  TextTable::print(
      out, header, right, runs.size(), [&](std::size_t i, std::vector<std::string>& row) {
        const RunSummary& run = *runs[i];
        row = {shortId(run.id), run.hasCandidate ? std::string(run.candidate) : ""};
        for (int g = 1; g <= 8; ++g) {
          int first = (g - 1) * 10 + 1;
          row.push_back(integerText(run.right.countIn(first, first + 9)) + "/" +
                        integerText(run.reached.countIn(first, first + 9)));
        }
        row.push_back(integerText(run.right.count()) + "/" + integerText(run.reached.count()));
      });
}

void printRun(const RunStore& store, const RunSummary& run, const RunLines& lines, Output& out) {
  auto say = [&](const std::string& label, const std::string& text) {
    out.write(label + ": " + record::printable(text) + "\n");
  };
  out.write("Beh " + record::printable(run.id) + "\n");
  say("Uchazec", run.hasCandidate ? std::string(run.candidate) : "neuveden");
  if (run.hasStart) {
    std::string start = startText(run);
    if (run.hasLocal) start += " (" + run.local.offsetText() + "; " + run.started.isoText() + ")";
    say("Zacatek", start);
    std::string where = run.host != 0 ? store.text(run.host) + ", " : "";
    where += "verze " + store.text(run.version) + ", format " + integerText(run.format);
    if (run.term != 0) where += ", terminal " + store.text(run.term);
    where += ", " + integerText(run.columns) + " x " + integerText(run.rows);
    say("Pocitac", where);
  }
  if (lines.countdownAt) say("Odpocet od", fixedText(*lines.countdownAt, 3) + " s po zacatku");
  if (run.hasEnd) {
    std::string end = std::string(record::labelOf(run.how));
    if (run.scoreShown()) {
      end += ", " + integerText(run.score) + " spravne (" + shortestText(run.percentage) + " %)";
    }
    if (run.ratedShown() && run.hasBand) end += ", pasmo " + integerText(run.band);
    end += ", cas testu " + clockText(run.testSeconds);
    if (run.hasEnded) {
      Timestamp ended = run.hasLocal ? run.ended.shiftedTo(run.local.offsetMinutes) : run.ended;
      end += ", skoncil " + ended.plainText() + (run.hasLocal ? "" : " UTC");
    }
    say("Konec", end);
    if (run.ratedShown() && run.rating != 0) say("Hodnoceni", store.text(run.rating));
  } else {
    say("Konec", "neskoncil");
  }
  if (!run.complete()) say("Zaznam neuplny", incompleteText(run));
  say("Odpovedi",
      integerText(run.answeredShown()) + ", z toho spravne " + integerText(run.rightLines));
  say("Prestavky",
      integerText(run.pausesShown()) + ", celkem " + fixedText(run.pausedSecondsShown(), 1) + " s");
  out.write("\n");

  TextTable items(
      {"Otazka", "Skupina", "Odpoved", "Spravna odpoved", "Vysledek", "Cas (s)", "Od startu (s)"},
      {true, true, false, false, false, true, true});
  for (const RecordLine& i : lines.items) {
    items.row({integerText(i.item), integerText(i.group), answerText(i), rightAnswerText(i.item),
               i.correct ? "spravne" : "spatne", fixedText(i.seconds, 3),
               i.hasAt ? fixedText(i.at, 3) : ""});
  }
  items.print(out);
  if (!lines.pauses.empty()) {
    out.write("\n");
    TextTable pauses({"Prestavka od (s)", "Delka (s)", "Pricina"}, {true, true, false});
    for (const RecordLine& p : lines.pauses)
      pauses.row({fixedText(p.at, 3), fixedText(p.seconds, 3), causeLabel(p.cause)});
    pauses.print(out);
  }
  out.write("\n");
  TextTable groups({"Skupina", "Spravne", "Zodpovezeno"}, {true, true, true});
  for (int g = 1; g <= 8; ++g) {
    int first = (g - 1) * 10 + 1;
    groups.row({integerText(g), integerText(run.right.countIn(first, first + 9)),
                integerText(run.reached.countIn(first, first + 9))});
  }
  groups.print(out);
}

std::vector<Column> statisticsColumns() {
  return {{"part", 9},
          {"number", 7},
          {"group", 6},
          {"runs", 7},
          {"reached", 8},
          {"right", 7},
          {"difficulty", 10, "0.000"},
          {"correlation", 11, "0.000"},
          {"median_seconds", 15, "0.00"},
          {"mean", 8, "0.000"},
          {"sd", 8, "0.000"},
          {"kr20", 8, "0.000"},
          {"sem", 8, "0.000"},
          {"reason", 14}};
}

std::vector<std::vector<Cell>> statisticsRows(const Statistics& s) {
  constexpr std::size_t kWidth = 14;
  auto blank = [] { return std::vector<Cell>(kWidth); };
  std::vector<std::vector<Cell>> rows;
  auto u = [](std::uint64_t n) { return intCell(static_cast<std::int64_t>(n)); };

  std::vector<Cell> r = blank();
  r[0] = textCell("used");
  r[3] = u(s.used);
  rows.push_back(r);
  for (const Exclusion& e : s.leftOut) {
    r = blank();
    r[0] = textCell("left-out");
    r[3] = u(e.runs);
    r[13] = textCell(e.code);
    rows.push_back(r);
  }
  auto scale = [&](const char* part, int number, const ScaleFigures& f) {
    std::vector<Cell> row = blank();
    row[0] = textCell(part);
    if (number > 0) {
      row[1] = intCell(number);
      row[2] = intCell(number);
    }
    row[3] = u(f.runs);
    row[9] = optionalNumber(f.mean);
    row[10] = optionalNumber(f.sd);
    row[11] = optionalNumber(f.kr20);
    row[12] = optionalNumber(f.sem);
    rows.push_back(row);
  };
  scale("test", 0, s.test);
  for (int g = 1; g <= 8; ++g) scale("group", g, s.groups[static_cast<std::size_t>(g - 1)]);
  for (const ItemFigures& f : s.items) {
    r = blank();
    r[0] = textCell("item");
    r[1] = intCell(f.item);
    r[2] = intCell(f.group);
    r[3] = u(s.used);
    r[4] = u(f.reached);
    r[5] = u(f.right);
    r[6] = optionalNumber(f.difficulty);
    r[7] = optionalNumber(f.correlation);
    r[8] = optionalNumber(f.medianSeconds);
    rows.push_back(r);
  }
  for (std::size_t score = 0; score < s.scores.size(); ++score) {
    r = blank();
    r[0] = textCell("score");
    r[1] = intCell(static_cast<std::int64_t>(score));
    r[3] = u(s.scores[score]);
    rows.push_back(r);
  }
  return rows;
}

void printStatistics(const Statistics& s, Output& out) {
  std::uint64_t left = 0;
  std::string why;
  for (const Exclusion& e : s.leftOut) {
    left += e.runs;
    why +=
        (why.empty() ? "" : ", ") + e.label + " " + integerText(static_cast<std::int64_t>(e.runs));
  }
  out.write("Statistika otazek z " + integerText(static_cast<std::int64_t>(s.used)) +
            " behu (dokoncen nebo vyprsel cas, zaznam uplny)\n");
  out.write("Vynechano behu: " + integerText(static_cast<std::int64_t>(left)) +
            (why.empty() ? "" : " (" + why + ")") + "\n\n");
  out.write("Cely test (80 otazek): prumer " + optionalFixed(s.test.mean, 3) +
            ", smerodatna odchylka " + optionalFixed(s.test.sd, 3) + ", KR-20 " +
            optionalFixed(s.test.kr20, 3) + ", chyba mereni " + optionalFixed(s.test.sem, 3) +
            "\n\n");
  TextTable groups({"Skupina", "Prumer", "Sm. odchylka", "KR-20", "Chyba mereni"},
                   {true, true, true, true, true});
  for (int g = 1; g <= 8; ++g) {
    const ScaleFigures& f = s.groups[static_cast<std::size_t>(g - 1)];
    groups.row({integerText(g), optionalFixed(f.mean, 3), optionalFixed(f.sd, 3),
                optionalFixed(f.kr20, 3), optionalFixed(f.sem, 3)});
  }
  groups.print(out);
  out.write("\n");
  TextTable items(
      {"Otazka", "Skupina", "Dosahlo", "Spravne", "Obtiznost", "Korelace", "Median (s)"},
      {true, true, true, true, true, true, true});
  for (const ItemFigures& f : s.items) {
    items.row({integerText(f.item), integerText(f.group),
               integerText(static_cast<std::int64_t>(f.reached)),
               integerText(static_cast<std::int64_t>(f.right)), optionalFixed(f.difficulty, 3),
               optionalFixed(f.correlation, 3), optionalFixed(f.medianSeconds, 2)});
  }
  items.print(out);
  out.write("\n");
  TextTable scores({"Body", "Behu"}, {true, true});
  for (std::size_t score = 0; score < s.scores.size(); ++score) {
    if (s.scores[score] > 0)
      scores.row({integerText(static_cast<std::int64_t>(score)),
                  integerText(static_cast<std::int64_t>(s.scores[score]))});
  }
  if (!scores.empty()) scores.print(out);
}

}  // namespace dozovu::report
