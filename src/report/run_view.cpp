/*
 * Writes one run as a page of text for people: labelled facts first, then tables of its items,
 * pauses and groups. The facts and the group counts come from the summary, the item and pause
 * tables from the run's own lines. The summary holds its texts as indexes and its receipt times as
 * a place, so `store` must be the one that filled it. Parts the record lacks are left out or said
 * to be missing, so an unfinished run can be printed too.
 */
#include <algorithm>

#include "items/rating.h"
#include "record/record_text.h"
#include "report/report_text.h"
#include "report/report_views.h"
#include "report/right_answer.h"
#include "report/table_zone.h"

namespace dozovu::report {
namespace {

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
  // A cause that no case names leaves its table cell empty.
  return "";
}

// Why the record does not hold the run whole, for people.
std::string incompleteText(const RunSummary& run) {
  // These are the three conditions of complete() turned round, so a run that is not complete has
  // at least one reason. A damaged line and three missing ones give "poskozeny radek, chybi 3
  // radku cislovani".
  std::vector<std::string> why;
  if (!run.hasStart) why.emplace_back("chybi uvodni radek");
  if (run.damaged) why.emplace_back("poskozeny radek");
  if (run.gap) why.push_back("chybi " + integerText(run.missing) + " radku cislovani");
  std::string out;
  for (const std::string& w : why) out += (out.empty() ? "" : ", ") + w;
  return out;
}

}  // namespace

void printRun(const RunStore& store, const RunSummary& run, const RunLines& lines, Output& out,
              const std::string& more) {
  // Values can hold text from the record, so they pass through printable() here; the labels are
  // fixed.
  auto say = [&](const std::string& label, const std::string& text) {
    out.write(label + ": " + record::printable(text) + "\n");
  };
  out.write("Beh " + record::printable(run.id) + "\n");
  say("Uchazec", run.hasCandidate ? std::string(run.candidate) : "neuveden");
  const std::string zone = " (" + tableZone().name() + ")";
  if (run.rehearsal)
    say("Nacvik", "ano: zkouska nanecisto, ne test (do statistiky uloh se nepocita)");
  if (run.hasStart) {
    // In the table's zone, and as the run's own machine had it.
    std::string start = startText(run) + zone + "; na pocitaci behu ";
    // Without a separate local time, the start is shown as the start line gives it.
    start += run.hasLocal ? run.local.isoText() : run.started.isoText();
    say("Zacatek", start);
    // Index 0 means the text was not given, so its part is skipped together with its comma.
    std::string where = run.host != 0 ? store.text(run.host) + ", " : "";
    if (run.station != 0) where += "stanice " + store.text(run.station) + ", ";
    where += "verze " + store.text(run.version) + ", format " + integerText(run.format);
    if (run.term != 0) where += ", terminal " + store.text(run.term);
    where += ", " + integerText(run.columns) + " x " + integerText(run.rows);
    say("Pocitac", where);
  }
  // Stands outside the start block because it comes from the run's lines, and can be known even
  // when the start line is missing.
  if (lines.countdownAt) say("Odpocet od", fixedText(*lines.countdownAt, 3) + " s po zacatku");
  if (run.hasEnd) {
    std::string end = std::string(record::labelOf(run.how));
    // How the run ended and its test time are shown for any end line; score, band and rating have
    // to pass the summary's own conditions. A complete run can thus show a score without a band.
    if (run.scoreShown()) {
      end += ", " + integerText(run.score) + " spravne (" + shortestText(percentage(run.score)) +
             " %)";
    }
    if (run.ratedShown() && run.hasBand) end += ", pasmo " + integerText(run.band);
    end += ", cas testu " + clockText(run.testSeconds);
    if (run.hasEnded) end += ", skoncil " + zonedText(run.ended) + zone;
    say("Konec", end);
    if (run.ratedShown() && run.rating != 0) say("Hodnoceni", store.text(run.rating));
  } else {
    say("Konec", "neskoncil");
  }
  if (!run.complete()) say("Zaznam neuplny", incompleteText(run));
  if (run.hasReceived()) {
    say("Prijato serverem", zonedText(store.firstReceived(run)) + " az " +
                                zonedText(store.lastReceived(run)) + zone +
                                " (prvni a posledni radek)");
  }
  // The answered count may be the end line's, while the right ones are counted from the item lines
  // read.
  say("Odpovedi",
      integerText(run.answeredShown()) + ", z toho spravne " + integerText(run.rightLines));
  say("Prestavky",
      integerText(run.pausesShown()) + ", celkem " + fixedText(run.pausedSecondsShown(), 1) + " s");
  // Written as it comes, without printable(), so the caller supplies its labels and line ends.
  out.write(more);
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
  // The heading depends on the lines kept, not on the pause count of the end line.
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
    // Group 3 starts at (3 - 1) * 10 + 1 = 21 and ends at 30.
    int first = (g - 1) * 10 + 1;
    // Counted from the item sets, so an item counts once however many lines it has, and a group
    // not reached still gets its row of zeros.
    groups.row({integerText(g), integerText(run.right.countIn(first, first + 9)),
                integerText(run.reached.countIn(first, first + 9))});
  }
  groups.print(out);
}

}  // namespace dozovu::report
