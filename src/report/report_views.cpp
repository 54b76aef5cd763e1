/*
 * Turns runs, answers and groups into the columns of a report: typed cells for CSV and workbook
 * sheets, and text tables with Czech labels for people. Each table is a static list of columns
 * whose functions read a row that only refers to a run, so the run must outlive the row. A cell
 * function that sets nothing leaves its cell empty, which is how a missing value is shown. Tables
 * of runs and groups are laid out with their rows at hand, while AnswerText measures the runs
 * first, prints the header and then writes each answer as it is handed over.
 */
#include "report/report_views.h"

#include <algorithm>

#include "items/rating.h"
#include "record/record_text.h"
#include "report/display_width.h"
#include "report/norms.h"
#include "report/report_text.h"
#include "report/right_answer.h"
#include "report/table_zone.h"

namespace dozovu::report {
namespace {

// Workbook formats for times: run starts and ends are shown to the second, the received times to
// the millisecond.
constexpr const char* kDateTime = "yyyy-mm-dd hh:mm:ss";
constexpr const char* kDateTimeMs = "yyyy-mm-dd hh:mm:ss.000";

// The end on the run's own wall clock (UTC for format 1).
Timestamp endedLocal(const RunSummary& run) {
  // The offset is the one the run started with, so a run that crosses a change of clocks ends on
  // the same offset it began on. With an offset of 120 minutes, an end at 10:00 UTC becomes 12:00.
  return run.hasLocal ? run.ended.shiftedTo(run.local.offsetMinutes) : run.ended;
}

std::string shortId(std::string_view id) {
  // An id of eight characters or fewer comes back whole, since substr stops at the end of the
  // view.
  return std::string(id.substr(0, 8));
}

// Cells of a run's start and end.
bool scored(const RunSummary& run) {
  // One condition guards both the score and the percentage, in the typed and the text tables
  // alike, so the two are filled or left out together.
  return run.scoreShown();
}
bool banded(const RunSummary& run) {
  // A run may be fit to be rated and still hold no band, so both are asked; the rating text has
  // its own test for a missing value.
  return run.ratedShown() && run.hasBand;
}
// A run's norms, where the view has them (ViewChoice sets RunSummary::norms).
std::optional<NormFigures> normsOf(const RunSummary& run) {
  // Without norms the pointer is null and the result is empty, so callers need only test the
  // optional. The pointer has to be set on the run before its row is made.
  return run.norms != nullptr ? run.norms->ofRun(run) : std::nullopt;
}
std::optional<NormFigures> normsOf(const RunRow& r) {
  return normsOf(r.run);
}

// The columns every table of a run's rows begins with: its id, its
// candidate, its start (UTC as the record has it; in a workbook's run and
// answer sheets, the run's local time).
template <typename R>
TableColumn<R> runIdColumn() {
  // The function captures nothing, so it converts to the plain function pointer that TableColumn
  // holds. The row type must have a member `run`; RunRow, AnswerRow and GroupRow do.
  return {{"run", 38}, kInBoth, [](const R& r, Cell& c) { setText(c, r.run.id); }};
}
template <typename R>
TableColumn<R> candidateColumn() {
  return {{"candidate", 20}, kInBoth, [](const R& r, Cell& c) {
            // Without a candidate no setter is called, and the cell stays of the empty type that
            // TableRows gave it, rather than becoming an empty text.
            if (r.run.hasCandidate) setText(c, r.run.candidate);
          }};
}
template <typename R>
TableColumn<R> startedColumn(Where in) {
  // The caller chooses the outputs: the run and answer tables keep this column to CSV, because
  // their sheets get the local start instead, while the group table shows it in both.
  return {{"started", 21}, in, [](const R& r, Cell& c) {
            if (r.run.hasStart) setTime(c, r.run.started);
          }};
}
template <typename R>
TableColumn<R> localStartColumn() {
  return {
      {"started (local time, UTC for format 1)", 21, kDateTime}, kInBook, [](const R& r, Cell& c) {
        // A run without a local time falls back to its UTC start, so the column mixes the two; in
        // the run table utc_offset tells them apart.
        if (r.run.hasStart) setTime(c, r.run.hasLocal ? r.run.local : r.run.started);
      }};
}

}  // namespace

std::string headerText(const char* header, bool zoned) {
  std::string text = header;
  // Only zoned columns get the suffix, and the zone is asked for at each call, so widths must be
  // measured on this text and not on the bare header.
  if (zoned) text += " (" + tableZone().name() + ")";
  return text;
}

std::string endLabel(const RunSummary& run) {
  std::string label;
  // The order matters: a run not held whole is reported as such before its end is looked at, so an
  // ending it may have is not shown as its result. The rehearsal suffix is added to whichever
  // label came out, as in "neskoncil, nacvik".
  if (!run.complete()) {
    label = "zaznam neuplny";
  } else if (!run.hasEnd) {
    label = "neskoncil";
  } else {
    label = record::labelOf(run.how);
  }
  return run.rehearsal ? label + ", nacvik" : label;
}

std::string startText(const RunSummary& run) {
  // A run may have no start line; its time must not be formatted then, and the text is empty.
  if (!run.hasStart) return "";
  return zonedText(run.started);
}

std::string zonedText(const Timestamp& t) {
  return tableZone().of(t).plainText();
}

std::string answerText(const RecordLine& item) {
  // No picks means a typed answer, even an empty one, which prints as a bare pair of quotes.
  // Quotes inside the typed text are not escaped, so this form is for reading and not for parsing
  // back.
  if (item.pickCount == 0) return "\"" + item.typed + "\"";
  std::string out;
  for (int i = 0; i < item.pickCount; ++i) {
    const Pick& p = item.picks[static_cast<std::size_t>(i)];
    // The separator goes before each pick but the first: entries 2 and 5 give "2 ... + 5 ...".
    if (i > 0) out += " + ";
    out += integerText(p.entry) + " " + p.text;
  }
  return out;
}

const Table<RunRow>& runTable() {
  using R = RunRow;
  // Built on the first call and shared from then on. The order here is the order of columns in
  // both outputs, and entries marked for one output are passed over in the other, so a value can
  // stand under different names and formats in CSV and in the workbook.
  static const Table<RunRow> kTable = {
      runIdColumn<R>(),
      candidateColumn<R>(),
      startedColumn<R>(kInCsv),
      {{"local", 26},
       kInCsv,
       [](const R& r, Cell& c) {
         // Unlike the workbook's local column, this one stays empty without a local time, so a UTC
         // time never appears under the name "local".
         if (r.run.hasStart && r.run.hasLocal) setTime(c, r.run.local);
       }},
      localStartColumn<R>(),
      {{"utc_offset", 10},
       kInBook,
       [](const R& r, Cell& c) {
         // "UTC" is written exactly where the local start column fell back to the UTC time.
         if (r.run.hasStart) setText(c, r.run.hasLocal ? r.run.local.offsetText() : "UTC");
       }},
      {{"started (UTC)", 21, kDateTime},
       kInBook,
       [](const R& r, Cell& c) {
         if (r.run.hasStart) setTime(c, r.run.started);
       }},
      {{"host", 16},
       kInBoth,
       [](const R& r, Cell& c) {
         // Host, rating and station are held as references into the store's texts, with 0 for
         // none, so 0 must be tested before the lookup.
         if (r.run.host != 0) setText(c, r.store.text(r.run.host));
       }},
      {{"version", 9},
       kInBoth,
       [](const R& r, Cell& c) {
         if (r.run.hasStart) setText(c, r.store.text(r.run.version));
       }},
      {{"format", 7},
       kInBoth,
       [](const R& r, Cell& c) {
         if (r.run.hasStart) setInt(c, r.run.format);
       }},
      {{"end", 14},
       kInBoth,
       [](const R& r, Cell& c) {
         if (r.run.hasEnd) setText(c, record::nameOf(r.run.how));
       }},
      {{"end_label", 20}, kInBook, [](const R& r, Cell& c) { setText(c, endLabel(r.run)); }},
      {{"complete", 9}, kInBoth, [](const R& r, Cell& c) { setBool(c, r.run.complete()); }},
      {{"score", 7},
       kInBoth,
       [](const R& r, Cell& c) {
         if (scored(r.run)) setInt(c, r.run.score);
       }},
      {{"percentage", 11, "0.00"},
       kInBoth,
       [](const R& r, Cell& c) {
         if (scored(r.run)) setNumber(c, percentage(r.run.score));
       }},
      {{"band", 6},
       kInBoth,
       [](const R& r, Cell& c) {
         if (banded(r.run)) setInt(c, r.run.band);
       }},
      {{"rating", 60},
       kInBoth,
       [](const R& r, Cell& c) {
         if (r.run.ratedShown() && r.run.rating != 0) setText(c, r.store.text(r.run.rating));
       }},
      {{"pr", 6, "0.0"},
       kNormsInBoth,
       [](const R& r, Cell& c) {
         // When there are figures, the percentile and the stanine are taken as given, but z and T
         // are optional within them and need a second test.
         if (std::optional<NormFigures> f = normsOf(r)) setNumber(c, f->pr);
       }},
      {{"z", 7, "0.00"},
       kNormsInBoth,
       [](const R& r, Cell& c) {
         std::optional<NormFigures> f = normsOf(r);
         if (f && f->z) setNumber(c, *f->z);
       }},
      {{"t", 6, "0.0"},
       kNormsInBoth,
       [](const R& r, Cell& c) {
         std::optional<NormFigures> f = normsOf(r);
         if (f && f->t) setNumber(c, *f->t);
       }},
      {{"stanine", 8},
       kNormsInBoth,
       [](const R& r, Cell& c) {
         if (std::optional<NormFigures> f = normsOf(r)) setInt(c, f->stanine);
       }},
      {{"answered", 9}, kInBoth, [](const R& r, Cell& c) { setInt(c, r.run.answeredShown()); }},
      {{"right", 7}, kInBoth, [](const R& r, Cell& c) { setInt(c, r.run.rightLines); }},
      {{"pauses", 7}, kInBoth, [](const R& r, Cell& c) { setInt(c, r.run.pausesShown()); }},
      {{"paused_seconds", 15, "0.000"},
       kInBoth,
       [](const R& r, Cell& c) { setNumber(c, r.run.pausedSecondsShown()); }},
      {{"test_seconds", 13, "0.000"},
       kInBoth,
       [](const R& r, Cell& c) {
         // Filled for every run with an end, a quit one included; the text table leaves the time
         // of a quit run blank.
         if (r.run.hasEnd) setNumber(c, r.run.testSeconds);
       }},
      {{"ended", 21},
       kInCsv,
       [](const R& r, Cell& c) {
         // The time of the end has its own flag: hasEnd guards how the run ended and its test
         // time, hasEnded the moment itself.
         if (r.run.hasEnded) setTime(c, r.run.ended);
       }},
      {{"ended (local time, UTC for format 1)", 21, kDateTime},
       kInBook,
       [](const R& r, Cell& c) {
         if (r.run.hasEnded) setTime(c, endedLocal(r.run));
       }},
      {{"ended (UTC)", 21, kDateTime},
       kInBook,
       [](const R& r, Cell& c) {
         if (r.run.hasEnded) setTime(c, r.run.ended);
       }},
      {{"ended_local", 26},
       kInCsv,
       [](const R& r, Cell& c) {
         // Both flags are asked, so the UTC fallback of endedLocal() is never reached from this
         // column.
         if (r.run.hasEnded && r.run.hasLocal) setTime(c, endedLocal(r.run));
       }},
      // Its number among its candidate's runs by start, when they are more.
      {{"take", 5},
       kInBoth,
       [](const R& r, Cell& c) {
         if (r.run.take > 0) setInt(c, r.run.take);
       }},
      {{"rehearsal", 10}, kInBoth, [](const R& r, Cell& c) { setBool(c, r.run.rehearsal); }},
      {{"station", 16},
       kInBoth,
       [](const R& r, Cell& c) {
         if (r.run.station != 0) setText(c, r.store.text(r.run.station));
       }},
      {{"received_first", 24},
       kInCsv,
       [](const R& r, Cell& c) {
         // The received times are asked of the store and not read from the run, and hasReceived()
         // guards the first and the last alike.
         if (r.run.hasReceived()) setTime(c, r.store.firstReceived(r.run));
       }},
      {{"received_last", 24},
       kInCsv,
       [](const R& r, Cell& c) {
         if (r.run.hasReceived()) setTime(c, r.store.lastReceived(r.run));
       }},
      {{"received_first (UTC)", 23, kDateTimeMs},
       kInBook,
       [](const R& r, Cell& c) {
         if (r.run.hasReceived()) setTime(c, r.store.firstReceived(r.run));
       }},
      {{"received_last (UTC)", 23, kDateTimeMs},
       kInBook,
       [](const R& r, Cell& c) {
         if (r.run.hasReceived()) setTime(c, r.store.lastReceived(r.run));
       }},
  };
  return kTable;
}

void printRunTable(const std::vector<const RunSummary*>& runs, Output& out, bool wholeIds,
                   std::uint8_t shown) {
  if (!wholeIds) {
    printText(out, runText(), runs, shown);
    return;
  }
  // A copy, because the list from runText() is shared by later calls and must keep its short ids.
  std::vector<TextColumn<RunSummary>> columns = runText();
  // Relies on the id being the first column of runText(); if that order changes, this index must
  // change with it.
  columns[0].text = [](const RunSummary& r) { return std::string(r.id); };
  printText(out, columns, runs, shown);
}

const std::vector<TextColumn<RunSummary>>& runText() {
  using R = RunSummary;
  // The values after the text function are positional: first whether the column is zoned, then
  // when it is shown. The `false` before kWithNorms or kWithTakes is there only to reach that last
  // field.
  static const std::vector<TextColumn<RunSummary>> kText = {
      {"Beh", false, [](const R& r) { return shortId(r.id); }},
      {"Zacatek", false, [](const R& r) { return startText(r); }, true},
      {"Uchazec", false,
       [](const R& r) { return r.hasCandidate ? std::string(r.candidate) : std::string(); }},
      {"Pokus", true, [](const R& r) { return r.take > 0 ? integerText(r.take) : ""; }, false,
       kWithTakes},
      {"Body", true, [](const R& r) { return scored(r) ? integerText(r.score) : ""; }},
      {"%", true, [](const R& r) { return scored(r) ? shortestText(percentage(r.score)) : ""; }},
      {"Pasmo", true, [](const R& r) { return banded(r) ? integerText(r.band) : ""; }},
      {"PR", true,
       [](const R& r) {
         std::optional<NormFigures> f = normsOf(r);
         // Norms are rounded to a fixed number of decimals here, one for PR and T and two for z,
         // so that the digits line up in right-aligned columns.
         return f ? fixedText(f->pr, 1) : "";
       },
       false, kWithNorms},
      {"z", true,
       [](const R& r) {
         std::optional<NormFigures> f = normsOf(r);
         return f && f->z ? fixedText(*f->z, 2) : "";
       },
       false, kWithNorms},
      {"T", true,
       [](const R& r) {
         std::optional<NormFigures> f = normsOf(r);
         return f && f->t ? fixedText(*f->t, 1) : "";
       },
       false, kWithNorms},
      {"Stanin", true,
       [](const R& r) {
         std::optional<NormFigures> f = normsOf(r);
         return f ? integerText(f->stanine) : "";
       },
       false, kWithNorms},
      {"Odpovedi", true, [](const R& r) { return integerText(r.answeredShown()); }},
      {"Prestavky", true, [](const R& r) { return integerText(r.pausesShown()); }},
      {"Cas", true,
       [](const R& r) {
         // No time is shown for a run that was quit, although it has an end; otherwise 2331.2
         // seconds reads "38:51".
         return r.hasEnd && r.how != record::Ending::kQuit ? clockText(r.testSeconds) : "";
       }},
      {"Konec", false, [](const R& r) { return endLabel(r); }},
  };
  return kText;
}

const Table<AnswerRow>& answerTable() {
  using R = AnswerRow;
  // "keyed" is listed twice with the same cell: next to "typed" in the workbook, but last in CSV.
  // A change to one of the two has to be made in the other.
  static const Table<AnswerRow> kTable = {
      runIdColumn<R>(),
      candidateColumn<R>(),
      startedColumn<R>(kInCsv),
      localStartColumn<R>(),
      {{"item", 6}, kInBoth, [](const R& r, Cell& c) { setInt(c, r.item.item); }},
      {{"group", 6}, kInBoth, [](const R& r, Cell& c) { setInt(c, r.item.group); }},
      {{"pick1_entry", 12},
       kInBoth,
       [](const R& r, Cell& c) {
         // The number of picks guards every access to `picks`. One pick leaves both pick2 columns
         // empty, and "typed" is filled only when there are none, so a row has either picks or a
         // typed answer.
         if (r.item.pickCount > 0) setInt(c, r.item.picks[0].entry);
       }},
      {{"pick1_text", 16},
       kInBoth,
       [](const R& r, Cell& c) {
         if (r.item.pickCount > 0) setText(c, r.item.picks[0].text);
       }},
      {{"pick2_entry", 12},
       kInBoth,
       [](const R& r, Cell& c) {
         if (r.item.pickCount > 1) setInt(c, r.item.picks[1].entry);
       }},
      {{"pick2_text", 16},
       kInBoth,
       [](const R& r, Cell& c) {
         if (r.item.pickCount > 1) setText(c, r.item.picks[1].text);
       }},
      {{"typed", 16},
       kInBoth,
       [](const R& r, Cell& c) {
         if (r.item.pickCount == 0) setText(c, r.item.typed);
       }},
      {{"keyed", 16},
       kInBook,
       [](const R& r, Cell& c) {
         if (r.item.hasKeyed) setText(c, r.item.keyed);
       }},
      {{"right_answer", 34},
       kInBoth,
       [](const R& r, Cell& c) { setText(c, rightAnswerText(r.item.item)); }},
      {{"correct", 8}, kInBoth, [](const R& r, Cell& c) { setBool(c, r.item.correct); }},
      {{"seconds", 9, "0.000"}, kInBoth, [](const R& r, Cell& c) { setNumber(c, r.item.seconds); }},
      {{"at", 10, "0.000"},
       kInBoth,
       [](const R& r, Cell& c) {
         if (r.item.hasAt) setNumber(c, r.item.at);
       }},
      {{"keyed", 16},
       kInCsv,
       [](const R& r, Cell& c) {
         if (r.item.hasKeyed) setText(c, r.item.keyed);
       }},
  };
  return kTable;
}

namespace {

// The answers for people, printed as they come: fixed widths but for the
// candidate and the start, as wide as the widest run's (known after the
// pass); the answer last, unpadded.
struct AnswerTextColumn {
  TextColumn<AnswerRow> column;
  std::size_t width;                          // at least the header's
  std::string (*ofRun)(const RunSummary& r);  // the run's cell, for the measured ones
};
// Overloads answerText(item), which gives the text of a single answer; this one gives the columns.
const std::vector<AnswerTextColumn>& answerText() {
  using R = AnswerRow;
  // The fixed widths leave room for the usual values: 8 for the short id, 8 for seconds such as
  // "1234.567". The last column has 0 because it is never padded.
  static const std::vector<AnswerTextColumn> kText = {
      {{"Beh", false, [](const R& r) { return shortId(r.run.id); }}, 8, nullptr},
      {{"Uchazec", false, [](const R& r) { return candidateText(r.run); }}, 7, candidateText},
      {{"Zacatek", false, [](const R& r) { return startText(r.run); }, true}, 7, startText},
      {{"Otazka", true, [](const R& r) { return integerText(r.item.item); }}, 6, nullptr},
      {{"Skupina", true, [](const R& r) { return integerText(r.item.group); }}, 7, nullptr},
      {{"Vysledek", false,
        [](const R& r) { return std::string(r.item.correct ? "spravne" : "spatne"); }},
       8,
       nullptr},
      {{"Cas (s)", true, [](const R& r) { return fixedText(r.item.seconds, 3); }}, 8, nullptr},
      {{"Od startu (s)", true,
        [](const R& r) { return r.item.hasAt ? fixedText(r.item.at, 3) : ""; }},
       13,
       nullptr},
      {{"Odpoved", false, [](const R& r) { return answerText(r.item); }}, 0, nullptr},
  };
  return kText;
}

std::string padded(const std::string& text, std::size_t width, bool right) {
  return paddedText(text, width, right);
}

}  // namespace

std::string candidateText(const RunSummary& run) {
  return run.hasCandidate ? std::string(run.candidate) : std::string();
}

// Prints the header at once, so `runs` has to hold every run whose rows will follow: the widths
// are settled here and do not grow later.
AnswerText::AnswerText(Output& out, const std::vector<const RunSummary*>& runs) : out_(out) {
  const auto& columns = answerText();
  for (const AnswerTextColumn& c : columns)
    widths_.push_back(std::max(c.width, displayWidth(headerText(c.column.header, c.column.zoned))));
  for (const RunSummary* run : runs) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
      // Columns without a function of the run keep their fixed width; only the candidate and the
      // start are measured.
      if (columns[i].ofRun == nullptr) continue;
      // The widest value wins over the header: a candidate id of 12 letters widens the 7 of
      // "Uchazec" to 12.
      widths_[i] = std::max(widths_[i], displayWidth(columns[i].ofRun(*run)));
    }
  }
  std::vector<std::string> header;
  header.reserve(columns.size());
  for (const AnswerTextColumn& c : columns)
    header.push_back(headerText(c.column.header, c.column.zoned));
  write(header);
}

void AnswerText::row(const RunSummary& run, const RecordLine& item) {
  const auto& columns = answerText();
  // The cells are a member so that their storage is reused from row to row.
  cells_.clear();
  AnswerRow r{run, item};
  for (const AnswerTextColumn& c : columns) cells_.push_back(c.column.text(r));
  write(cells_);
}

void AnswerText::write(const std::vector<std::string>& cells) {
  const auto& columns = answerText();
  std::string line;
  // Cells and widths are matched by position, so `cells` must follow the order of answerText().
  // Trailing spaces are cut before the newline: a last pick of entry 2 with an empty text ends the
  // line at "2".
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) line += "  ";
    // The last cell is not padded and goes through printable() here, since it can carry text from
    // the record.
    line += i + 1 == cells.size() ? record::printable(cells[i])
                                  : padded(cells[i], widths_[i], columns[i].column.right);
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  out_.write(line + "\n");
}

const Table<GroupRow>& groupTable() {
  using R = GroupRow;
  static const Table<GroupRow> kTable = {
      runIdColumn<R>(),
      candidateColumn<R>(),
      startedColumn<R>(kInBoth),
      {{"group", 6}, kInBoth, [](const R& r, Cell& c) { setInt(c, r.group); }},
      {{"items", 6}, kInBoth, [](const R&, Cell& c) { setInt(c, 10); }},
      {{"answered", 9},
       kInBoth,
       [](const R& r, Cell& c) {
         // Groups are counted from 1 and take ten consecutive items each, both ends included:
         // group 3 covers (3 - 1) * 10 + 1 = 21 to 30.
         setInt(c, r.run.reached.countIn((r.group - 1) * 10 + 1, r.group * 10));
       }},
      {{"right", 7},
       kInBoth,
       [](const R& r, Cell& c) {
         setInt(c, r.run.right.countIn((r.group - 1) * 10 + 1, r.group * 10));
       }},
  };
  return kTable;
}

void printGroupTable(const std::vector<const RunSummary*>& runs, Output& out) {
  std::vector<std::string> header = {"Beh", "Uchazec"};
  std::vector<bool> right = {false, false};
  // The header and the rows must run over the same eight groups, or the cells would no longer
  // stand under their headers. Group 8 ends at item 80.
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
        // Assigning the whole row drops whatever the buffer held before; the group cells are then
        // appended to it.
        row = {shortId(run.id), candidateText(run)};
        for (int g = 1; g <= 8; ++g) {
          int first = (g - 1) * 10 + 1;
          row.push_back(integerText(run.right.countIn(first, first + 9)) + "/" +
                        integerText(run.reached.countIn(first, first + 9)));
        }
        // The totals are counted over the whole run, not summed from the cells before them.
        row.push_back(integerText(run.right.count()) + "/" + integerText(run.reached.count()));
      });
}

}  // namespace dozovu::report
