/*
 * Lays out finished statistics in two forms: rows of typed cells for a table with fixed columns,
 * and text tables for people. The figures arrive calculated; only the total of runs left out is
 * added up here. The row form puts several kinds of row in one table, told apart by the first
 * cell, with the cells that do not apply left blank. Rows are filled by position, so the column
 * list and the row code must change together.
 */
#include "report/report_text.h"
#include "report/report_views.h"

namespace dozovu::report {
namespace {

// A figure that could not be had shows as an empty text, not as 0, which would read as a result.
std::string optionalFixed(const std::optional<double>& x, int decimals) {
  return x ? fixedText(*x, decimals) : std::string();
}

// The same rule for cells: no value gives a blank cell.
Cell optionalNumber(const std::optional<double>& x) {
  return x ? numberCell(*x) : Cell{};
}

}  // namespace

std::vector<Column> statisticsColumns() {
  // The order is what statisticsRows counts on: index 3 is "runs", 6 "difficulty", 13 "reason". A
  // column put in the middle moves the indexes after it.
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
  // Must equal the number of columns above, since the rows are written by index up to 13.
  constexpr std::size_t kWidth = 14;
  auto blank = [] { return std::vector<Cell>(kWidth); };
  std::vector<std::vector<Cell>> rows;
  auto u = [](std::uint64_t n) { return intCell(static_cast<std::int64_t>(n)); };

  std::vector<Cell> r = blank();
  r[0] = textCell("used");
  r[3] = u(s.used);
  rows.push_back(r);
  // One row for each reason, giving its code; the text form uses the label instead.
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
    // Number 0 stands for the whole test and leaves both cells blank; group 3 has 3 in both.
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
    // The runs used are the same in every item row. How many of them came as far as this item is
    // in the next cell.
    r[3] = u(s.used);
    r[4] = u(f.reached);
    r[5] = u(f.right);
    r[6] = optionalNumber(f.difficulty);
    r[7] = optionalNumber(f.correlation);
    r[8] = optionalNumber(f.medianSeconds);
    rows.push_back(r);
  }
  // The index is the score itself. Scores no run had keep their row with 0 here, while
  // printStatistics leaves them out.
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
    // Reasons A with 2 runs and B with 3 give "A 2, B 3" and a total of 5.
    why +=
        (why.empty() ? "" : ", ") + e.label + " " + integerText(static_cast<std::int64_t>(e.runs));
  }
  out.write("Statistika otazek z " + integerText(static_cast<std::int64_t>(s.used)) +
            " behu (dokoncen nebo vyprsel cas, zaznam uplny)\n");
  out.write("Vynechano behu: " + integerText(static_cast<std::int64_t>(left)) +
            (why.empty() ? "" : " (" + why + ")") + "\n\n");
  // With a figure absent the label is still printed, with nothing after it.
  out.write("Cely test (80 otazek): prumer " + optionalFixed(s.test.mean, 3) +
            ", smerodatna odchylka " + optionalFixed(s.test.sd, 3) + ", KR-20 " +
            optionalFixed(s.test.kr20, 3) + ", chyba mereni " + optionalFixed(s.test.sem, 3) +
            "\n\n");
  TextTable groups({"Skupina", "Prumer", "Sm. odchylka", "KR-20", "Chyba mereni"},
                   {true, true, true, true, true});
  for (int g = 1; g <= 8; ++g) {
    // Groups are numbered from 1 for people but stored from 0.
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
    // Only scores that some run had get a row, to keep the table short.
    if (s.scores[score] > 0)
      scores.row({integerText(static_cast<std::int64_t>(score)),
                  integerText(static_cast<std::int64_t>(s.scores[score]))});
  }
  // With no run counted no row was added, and the heading is left out as well.
  if (!scores.empty()) scores.print(out);
}

}  // namespace dozovu::report
