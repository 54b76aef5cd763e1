/*
 * Builds a page for one run or for a class of runs as a string in memory, and puts a finished page
 * on disk. Small helpers turn a run's figures into cell text; both builders append it to one
 * growing body, which page() then wraps in the fixed head and style. The candidate, host, version
 * and id come from a record and pass through html() first, since row() and page() paste in what
 * they are given. writeSheet takes the finished string and checks the path before it creates a
 * file.
 */
#include "report/result_sheet.h"

#include <algorithm>
#include <array>

#include "items/rating.h"
#include "record/record_text.h"
#include "report/replaced_file.h"
#include "report/report_text.h"
#include "report/report_views.h"
#include "report/table_zone.h"

namespace dozovu::report {
namespace {

// Indexed by group number less one: group 1 is "Synonyma", group 8 "Slovni priklady". The names go
// into the page without html(), so they must stay free of markup characters.
constexpr std::array<const char*, 8> kGroupNames = {
    "Synonyma",    "Ciselne rady", "Prehozena slova", "Dvojice cisel",
    "Rady pismen", "Analogie",     "Prislovi",        "Slovni priklady"};

// Outside text (a record can be edited by anyone) as HTML text: controls
// and direction marks made '?' as for a terminal, then escaped.
std::string html(std::string_view text) {
  // Goes one character at a time, so the '&' of an escape just written is not escaped again. Both
  // kinds of quote are covered, so the result also fits inside an attribute value.
  std::string out;
  for (char c : record::printable(text)) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The rating text of a band, its lines joined with single spaces; a number that no band has gives
// an empty text. The result is not escaped: both callers put it through html().
std::string bandText(int band) {
  std::string text;
  for (const RatingBand& b : ratingBands()) {
    if (b.number != band) continue;
    for (std::string_view line : b.lines) {
      if (!text.empty()) text += ' ';
      text += line;
    }
  }
  return text;
}

// The start in the zone of the tables, to the minute.
std::string startMinute(const RunSummary& run) {
  return run.hasStart ? tableZone().of(run.started).plainText().substr(0, 16) : "";
}

// The same with the zone named, and its offset then.
std::string dateText(const RunSummary& run) {
  if (!run.hasStart) return "neznamy";
  const TableZone& zone = tableZone();
  std::string offset = zone.utc() ? "" : ", UTC" + zone.of(run.started).offsetText();
  return startMinute(run) + " (" + zone.name() + offset + ")";
}

// Whether the test time may be printed. Where this is false the run sheet shows "-" and the class
// table an empty cell.
bool timed(const RunSummary& run) {
  return run.hasEnd && run.how != record::Ending::kQuit;
}

std::string pausesText(const RunSummary& run) {
  std::uint32_t n = run.pausesShown();
  if (n == 0) return "zadne";
  return integerText(n) + ", celkem " + clockText(run.pausedSecondsShown()) + " (min:s)";
}

// Items are numbered through the whole test, ten to a group: group 1 covers 1 to 10, group 3
// covers 21 to 30, group 8 covers 71 to 80.
std::string groupCell(const RunSummary& run, int group) {
  int first = (group - 1) * 10 + 1;
  return integerText(run.right.countIn(first, first + 9));
}

// Stops inside the open head element, so that page() can go on with the title and the style. A
// script, linked style sheet or web font added later would be blocked by the policy.
const char* kHead =
    "<!DOCTYPE html>\n"
    "<html lang=\"cs\">\n"
    "<head>\n"
    "<meta charset=\"utf-8\">\n"
    // Nothing from outside, nothing run: the page is all there is.
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
    "style-src 'unsafe-inline'; img-src data:\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";

// In print a page break follows each section but the last, so no blank page comes at the end. The
// thead rule repeats the header row on every page a long table runs to.
const char* kStyle =
    "html { font-family: \"DejaVu Sans\", \"Liberation Sans\", Arial, sans-serif; "
    "font-size: 11pt; color: #000; background: #fff; }\n"
    "body { margin: 0 auto; padding: 8mm; max-width: 190mm; }\n"
    "h1 { font-size: 17pt; margin: 0 0 5mm; }\n"
    "h2 { font-size: 12.5pt; margin: 6mm 0 2mm; }\n"
    "table { border-collapse: collapse; }\n"
    "th, td { text-align: left; padding: 1.2mm 2.5mm; vertical-align: top; }\n"
    "td.n, th.n { text-align: right; }\n"
    ".facts th { font-weight: normal; color: #333; padding-left: 0; width: 45mm; }\n"
    ".facts td { font-weight: bold; }\n"
    ".score { font-size: 20pt; font-weight: bold; margin: 5mm 0 1mm; }\n"
    ".rating { margin: 0 0 2mm; }\n"
    ".list th, .list td { border-bottom: 0.3mm solid #999; }\n"
    ".list thead th { border-bottom: 0.5mm solid #000; }\n"
    ".class { font-size: 9pt; }\n"
    ".class th, .class td { padding: 0.8mm 1.6mm; white-space: nowrap; }\n"
    ".class td.wrap { white-space: normal; }\n"
    ".note { font-size: 9pt; color: #333; margin-top: 6mm; }\n"
    ".warn { font-weight: bold; }\n"
    "svg text { font-size: 8pt; fill: #000; }\n"
    "@media print {\n"
    "  body { padding: 0; max-width: none; }\n"
    "  section { break-after: page; }\n"
    "  section:last-child { break-after: auto; }\n"
    "  thead { display: table-header-group; }\n"
    "  tr, table.bands { break-inside: avoid; }\n"
    "}\n";

// The title and the body are pasted in as they are, so the caller escapes them first. pageRule
// follows kStyle in the same style element and sets the paper: A4 upright for one run, landscape
// for the class.
std::string page(const std::string& title, const std::string& pageRule, const std::string& body) {
  return std::string(kHead) + "<title>" + title + "</title>\n<style>\n" + kStyle + pageRule +
         "</style>\n</head>\n<body>\n" + body + "</body>\n</html>\n";
}

std::string row(const std::string& label, const std::string& value) {
  return "<tr><th>" + label + "</th><td>" + value + "</td></tr>\n";
}

// The scores' distribution: runs per five points (75 to 80 the last).
std::string chart(const std::vector<const RunSummary*>& runs) {
  // Sixteen bins of five points. Score 73 falls in bin 14 (70 to 74); 80 / 5 would be 16, one past
  // the end, so min() puts it in bin 15 with 75 to 79.
  std::array<int, 16> bins{};
  int most = 0;
  int scored = 0;
  for (const RunSummary* run : runs) {
    if (!run->ratedShown()) continue;
    int& bin = bins[static_cast<std::size_t>(std::min(run->score / 5, 15))];
    most = std::max(most, ++bin);
    ++scored;
  }
  // Returning here also keeps the bar height below from dividing by zero: past this point some bin
  // holds a run, so most is at least 1.
  if (scored == 0) return "<p>Zadny beh nema vysledek testu (dokoncen nebo vyprsel cas).</p>\n";
  constexpr int kLeft = 40, kBar = 30, kGap = 6, kTop = 14, kHeight = 80;
  // The picture is 40 + 16 * 36 + 10 = 626 wide and 14 + 80 + 34 = 128 high; the 34 below the axis
  // hold the two lines of labels.
  const int width = kLeft + 16 * (kBar + kGap) + 10;
  const int height = kTop + kHeight + 34;
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" role=\"img\" width=\"" +
                    integerText(width) + "\" height=\"" + integerText(height) +
                    "\" viewBox=\"0 0 " + integerText(width) + " " + integerText(height) +
                    "\">\n<title>Pocet behu podle bodu (po peti bodech)</title>\n";
  int base = kTop + kHeight;
  svg += "<line x1=\"" + integerText(kLeft - 4) + "\" y1=\"" + integerText(base) + "\" x2=\"" +
         integerText(width - 6) + "\" y2=\"" + integerText(base) +
         "\" stroke=\"#000\" stroke-width=\"1\"/>\n";
  for (int i = 0; i < 16; ++i) {
    int n = bins[static_cast<std::size_t>(i)];
    int x = kLeft + i * (kBar + kGap);
    // The tallest bar takes the full 80 and the others their share, rounded down: with most = 3,
    // one run gives 26 and two give 53. In SVG y grows downward, so a bar starts at base - h and
    // reaches down to the axis.
    int h = n * kHeight / most;
    std::string from = integerText(std::int64_t{i} * 5);
    std::string to = integerText(i == 15 ? 80 : std::int64_t{i} * 5 + 4);
    if (n > 0) {
      svg += "<rect x=\"" + integerText(x) + "\" y=\"" + integerText(base - h) + "\" width=\"" +
             integerText(kBar) + "\" height=\"" + integerText(h) + "\" fill=\"#4a4a4a\"><title>";
      svg.append(from).append("-").append(to).append(" bodu: ").append(integerText(n));
      svg += "</title></rect>\n";
      svg += "<text x=\"" + integerText(x + kBar / 2) + "\" y=\"" + integerText(base - h - 3) +
             "\" text-anchor=\"middle\">" + integerText(n) + "</text>\n";
    }
    svg += "<text x=\"" + integerText(x + kBar / 2) + "\" y=\"" + integerText(base + 12) +
           "\" text-anchor=\"middle\">" + from + "</text>\n";
    svg += "<text x=\"" + integerText(x + kBar / 2) + "\" y=\"" + integerText(base + 22) +
           "\" text-anchor=\"middle\">" + to + "</text>\n";
  }
  svg += "<text x=\"" + integerText(kLeft - 6) + "\" y=\"" + integerText(base + 12) +
         "\" text-anchor=\"end\">body</text>\n";
  svg += "</svg>\n";
  return "<figure>\n" + svg + "<figcaption>Rozlozeni bodu: pocet behu s vysledkem testu (" +
         integerText(scored) + ") po peti bodech.</figcaption>\n</figure>\n";
}

}  // namespace

std::string runSheetHtml(const RunStore& store, const RunSummary& run, const Norms* norms) {
  std::string who = run.hasCandidate ? html(run.candidate) : "neuveden";
  std::string b = "<section>\n<h1>Vysledek testu</h1>\n<table class=\"facts\">\n";
  b += row("Uchazec", who);
  b += row("Datum", html(dateText(run)));
  b += row("Doba testu", timed(run) ? clockText(run.testSeconds) + " (min:s)" : "-");
  b += row("Prestavky", pausesText(run));
  b += row("Konec", html(endLabel(run)));
  b += "</table>\n";
  if (run.scoreShown()) {
    b += "<p class=\"score\">" + integerText(run.score) + " z 80 bodu, " +
         shortestText(percentage(run.score)) + " %</p>\n";
  } else if (!run.complete()) {
    b += "<p class=\"warn\">Vysledek nelze uvest: zaznam tohoto behu neni uplny.</p>\n";
  } else {
    b += "<p class=\"warn\">Test nezacal, vysledek neni.</p>\n";
  }
  // A score can be shown without a band, and the second branch then says there is none. If neither
  // condition holds, nothing is added here.
  if (run.ratedShown() && run.hasBand) {
    b += "<p class=\"rating\"><b>Pasmo " + integerText(run.band) + " z 8:</b> " +
         html(bandText(run.band)) + "</p>\n";
  } else if (run.scoreShown()) {
    b += "<p class=\"rating\">Bez pasma a hodnoceni: test neskoncil dokoncenim ani vyprsenim "
         "casu.</p>\n";
  }
  if (norms != nullptr) {
    // A run may have no figures in these norms; their header is printed all the same. The T score
    // can be missing on its own, while PR and stanine come together.
    std::optional<NormFigures> f = norms->ofRun(run);
    if (f) {
      b += "<p class=\"rating\"><b>Percentil (PR) " + fixedText(f->pr, 1) + "</b>";
      if (f->t) b += ", T-skor " + fixedText(*f->t, 1);
      b += ", stanin " + integerText(f->stanine) + "</p>\n";
    }
    b += "<p class=\"note\">" + html(norms->headerText()) + "</p>\n";
  }
  b += "<h2>Spravne odpovedi ve skupinach</h2>\n<table class=\"list\">\n<thead><tr><th>Skupina</th>"
       "<th class=\"n\">Spravne</th><th class=\"n\">Zodpovezeno</th><th class=\"n\">Otazek</th>"
       "</tr></thead>\n<tbody>\n";
  for (int g = 1; g <= 8; ++g) {
    int first = (g - 1) * 10 + 1;
    b += "<tr><td>" + integerText(g) + ". " + kGroupNames[static_cast<std::size_t>(g - 1)] +
         "</td><td class=\"n\">" + groupCell(run, g) + "</td><td class=\"n\">" +
         integerText(run.reached.countIn(first, first + 9)) + "</td><td class=\"n\">10</td></tr>\n";
  }
  b += "<tr><td><b>Celkem</b></td><td class=\"n\"><b>" + integerText(run.right.count()) +
       "</b></td><td class=\"n\">" + integerText(run.reached.count()) +
       "</td><td class=\"n\">80</td></tr>\n</tbody>\n</table>\n";
  // Host and version are given only for a run with a start; host 0 means none and is skipped.
  std::string where;
  if (run.hasStart) {
    if (run.host != 0) where += ", pocitac " + html(store.text(run.host));
    where += ", verze " + html(store.text(run.version));
  }
  b += "<p class=\"note\">Beh " + html(run.id) + where +
       ". Pasmo a hodnoceni jsou z testu samotneho: 80 otazek v osmi skupinach, 40 minut.</p>\n";
  b += "</section>\n";
  return page("Vysledek testu - " + who, "@page { size: A4; margin: 16mm; }\n", b);
}

std::string classSheetHtml(const RunStore& store, const std::vector<const RunSummary*>& all,
                           const ViewChoice& view) {
  (void)store;
  // Rehearsals are dropped before anything is counted, so the number of runs, the chart and the
  // table all speak of the same runs. The caller's order is kept; nothing is sorted here.
  std::vector<const RunSummary*> runs;
  for (const RunSummary* run : all) {
    if (!run->rehearsal) runs.push_back(run);
  }
  const Norms* norms = view.norms();
  // The Pokus column appears only if some run has a take above 0. The header and the rows must
  // test takes and norms alike, or cells shift under the wrong headings: there are 16 columns
  // without either, 18 with both.
  bool takes =
      std::any_of(runs.begin(), runs.end(), [](const RunSummary* r) { return r->take > 0; });
  std::string b = "<section>\n<h1>Vysledky testu: prehled</h1>\n";
  for (const std::string& line : view.headerLines())
    b += "<p class=\"note\">" + html(line) + "</p>\n";
  b += "<p>Behu: " + integerText(static_cast<std::int64_t>(runs.size())) + ". Casy v pasmu " +
       html(tableZone().name()) + ".</p>\n";
  b += chart(runs);
  b += "<table class=\"list class\">\n<thead><tr><th>Uchazec</th>";
  if (takes) b += "<th class=\"n\">Pokus</th>";
  b += "<th>Datum</th><th class=\"n\">Doba</th><th class=\"n\">Prestavky</th>"
       "<th class=\"n\">Body</th><th class=\"n\">%</th><th class=\"n\">Pasmo</th>";
  if (norms != nullptr) b += "<th class=\"n\">PR</th>";
  for (int g = 1; g <= 8; ++g) b += "<th class=\"n\">Sk." + integerText(g) + "</th>";
  b += "<th>Konec</th></tr></thead>\n<tbody>\n";
  for (const RunSummary* run : runs) {
    b += "<tr><td>" + (run->hasCandidate ? html(run->candidate) : std::string("-")) + "</td>";
    if (takes) b += "<td class=\"n\">" + (run->take > 0 ? integerText(run->take) : "") + "</td>";
    b += "<td>" + startMinute(*run) + "</td>";
    b += "<td class=\"n\">" + (timed(*run) ? clockText(run->testSeconds) : "") + "</td>";
    b += "<td class=\"n\">" + integerText(run->pausesShown()) + "</td>";
    bool scored = run->scoreShown();
    b += "<td class=\"n\">" + (scored ? integerText(run->score) : "") + "</td>";
    b += "<td class=\"n\">" + (scored ? shortestText(percentage(run->score)) : "") + "</td>";
    b += "<td class=\"n\">" + (run->ratedShown() && run->hasBand ? integerText(run->band) : "") +
         "</td>";
    if (norms != nullptr) {
      // A run without figures still gets its cell, empty, so that the group columns after it stay
      // in place.
      std::optional<NormFigures> f = norms->ofRun(*run);
      b += "<td class=\"n\">" + (f ? fixedText(f->pr, 1) : "") + "</td>";
    }
    for (int g = 1; g <= 8; ++g) b += "<td class=\"n\">" + groupCell(*run, g) + "</td>";
    b += "<td>" + html(endLabel(*run)) + "</td></tr>\n";
  }
  b += "</tbody>\n</table>\n";
  b += "<h2>Pasma a jejich hodnoceni</h2>\n<table class=\"list class bands\">\n<thead><tr><th "
       "class=\"n\">"
       "Pasmo</th><th class=\"n\">Body</th><th>Hodnoceni</th></tr></thead>\n<tbody>\n";
  for (const RatingBand& band : ratingBands()) {
    b += "<tr><td class=\"n\">" + integerText(band.number) + "</td><td class=\"n\">" +
         integerText(band.lowest) + "-" + integerText(band.highest) + "</td><td class=\"wrap\">" +
         html(bandText(band.number)) + "</td></tr>\n";
  }
  b += "</tbody>\n</table>\n";
  b += "<p class=\"note\">Sk.1 az Sk.8: spravne odpovedi ve skupinach (po 10 otazkach): ";
  for (std::size_t g = 0; g < kGroupNames.size(); ++g)
    b += std::string(g > 0 ? ", " : "") + integerText(static_cast<std::int64_t>(g + 1)) + " " +
         kGroupNames[g];
  b += ". Doba a prestavky v min:s.</p>\n</section>\n";
  return page("Vysledky testu: prehled", "@page { size: A4 landscape; margin: 12mm; }\n", b);
}

int writeSheet(const std::string& path, const std::string& text,
               const std::vector<std::unique_ptr<InputFile>>& inputs, Messages& msg) {
  std::string shown = "'" + record::printable(path) + "'";
  // Decided before anything is created, so that a page cannot replace a record being read. A path
  // that does not fit gives kReportUsage; a missing or ordinary file goes on, and what fails after
  // that gives kReportFailed.
  switch (outputPathOf(path, inputs)) {
    case OutputPath::kOther:
      msg.say("list " + shown + " neni obycejny soubor.");
      return kReportUsage;
    case OutputPath::kInput:
      msg.say("list " + shown + " je jeden ze zaznamu, ktere se ctou.");
      return kReportUsage;
    case OutputPath::kMissing:
    case OutputPath::kFile:
      break;
  }
  std::string why;
  std::unique_ptr<ReplacedFile> file = ReplacedFile::create(path, why);
  if (!file) {
    msg.say("list " + shown + " nelze zalozit: " + why + ".");
    return kReportFailed;
  }
  // commit() is tried only once write() has succeeded, so a page cut short is not committed over
  // an earlier one.
  if (!file->write(text) || !file->commit()) {
    msg.say("list " + shown + " nelze zapsat: " + file->why() + ".");
    return kReportFailed;
  }
  return kReportOk;
}

}  // namespace dozovu::report
