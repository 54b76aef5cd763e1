#include "report/record_line.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "console/glyphs.h"
#include "console/utf8.h"
#include "items/item.h"
#include "items/rating.h"
#include "report/report_text.h"

namespace dozovu::report {
namespace {

using F = record::Field;

// What the item tables say about each item: its group, how many lists its
// answer takes (0: typed), how many entries its list has and its rule.
struct ItemShape {
  int group = 0;
  int lists = 0;
  int entries = 0;
  const AnswerRule* rule = nullptr;
};
const std::array<ItemShape, 81>& itemShapes() {
  static const std::array<ItemShape, 81> kShapes = [] {
    std::array<ItemShape, 81> shapes{};
    for (const ItemGroup& g : itemGroups()) {
      for (const Item& i : g.items) {
        shapes.at(static_cast<std::size_t>(i.number)) = {
            g.number, i.lists(), static_cast<int>(g.entriesOf(i).size()), &i.rule};
      }
    }
    return shapes;
  }();
  return kShapes;
}

// A typed answer as the field held it: the screen's bytes. A character the
// screen has no glyph for cannot have been in the field, and matches no key.
void appendScreenBytes(std::string_view utf8, std::string& out) {
  while (!utf8.empty()) {
    if (auto b = static_cast<unsigned char>(utf8[0]); b >= 0x20 && b < 0x7F) {
      out.push_back(static_cast<char>(b));  // the screen's ASCII is ASCII
      utf8.remove_prefix(1);
      continue;
    }
    std::optional<Utf8Character> c = decodeUtf8First(utf8);
    if (!c) {
      out.push_back('\0');
      utf8.remove_prefix(1);
      continue;
    }
    std::optional<std::uint8_t> byte = byteOfGlyph(c->codePoint);
    out.push_back(byte && *byte != 0 ? static_cast<char>(*byte) : '\0');
    utf8.remove_prefix(c->length);
  }
}

// Thrown by the checks below and caught in LineParser::parse(). It does not derive from
// std::exception.
struct Damaged {
  std::string why;
};

// The checks of one kind's fields, each failure thrown as Damaged.
class Checker {
 public:
  explicit Checker(LineFields& f) : f_(f) {}

  // Null counts as present here and in has(); callers that allow null test for it themselves.
  const Value& present(F f) {
    const Value& v = f_.field(f);
    if (v.type == Value::kAbsent) throw Damaged{"chybi pole \"" + name(f) + "\""};
    return v;
  }
  [[noreturn]] static void wrong(F f) {
    throw Damaged{"pole \"" + name(f) + "\" ma spatnou hodnotu"};
  }
  [[noreturn]] static void outOfRange(F f) {
    throw Damaged{"pole \"" + name(f) + "\" ma hodnotu mimo rozsah"};
  }
  bool has(F f) const { return f_.field(f).type != Value::kAbsent; }
  bool isNull(F f) const { return f_.field(f).type == Value::kNull; }

  void text(F f, std::string& out) {
    Value& v = f_.field(f);
    present(f);
    if (v.type != Value::kString) wrong(f);
    out.swap(v.s);
  }
  // A text or null: false for null.
  bool textOrNull(F f, std::string& out) {
    if (present(f).type == Value::kNull) return false;
    text(f, out);
    return true;
  }
  int integer(F f, std::int64_t lowest, std::int64_t highest) {
    const Value& v = present(f);
    if (v.type != Value::kInt) {
      if (v.type == Value::kFloat) outOfRange(f);  // a fraction or a huge number
      wrong(f);
    }
    if (v.i < lowest || v.i > highest) outOfRange(f);
    return static_cast<int>(v.i);
  }
  double number(F f, double highest) {
    const Value& v = present(f);
    if (v.type != Value::kInt && v.type != Value::kFloat) wrong(f);
    if (!std::isfinite(v.d) || v.d < 0 || v.d > highest) outOfRange(f);
    return v.d;
  }
  // A time stamp in the form `parse` reads (UTC, local with its offset, the
  // server's receipt), its text kept for the views.
  Timestamp stamp(F f, std::optional<Timestamp> (*parse)(std::string_view)) {
    std::string s;
    text(f, s);
    std::optional<Timestamp> t = parse(s);
    if (!t) wrong(f);
    f_.field(f).s.swap(s);
    return *t;
  }

  static std::string name(F f) { return std::string(record::nameOf(f)); }

 private:
  LineFields& f_;
};

constexpr double kUnbounded = std::numeric_limits<double>::max();

void checkStart(Checker& c, RecordLine& line) {
  const Value& format = c.present(F::kFormat);
  if (format.type == Value::kInt && format.i > record::kNewestReadFormat)
    throw Damaged{"neznamy format " + integerText(format.i)};
  line.format = c.integer(F::kFormat, record::kOldestFormat, record::kNewestReadFormat);
  c.text(F::kVersion, line.version);
  line.hasCandidate = c.textOrNull(F::kCandidate, line.candidate);
  line.started = c.stamp(F::kStarted, parseUtcStamp);
  // Fields new in format 2 are required on a line that numbers itself.
  line.hasLocal = line.hasSeq || c.has(F::kLocal);
  if (line.hasLocal) line.local = c.stamp(F::kLocal, parseLocalStamp);
  line.hasHost = (line.hasSeq || c.has(F::kHost)) && c.textOrNull(F::kHost, line.host);
  // Format 3 writes both on every start line; earlier ones may lack them.
  line.hasStation = c.has(F::kStation) && c.textOrNull(F::kStation, line.station);
  line.rehearsal = false;
  if (c.has(F::kRehearsal)) {
    const Value& r = c.present(F::kRehearsal);
    if (r.type != Value::kBool) Checker::wrong(F::kRehearsal);
    line.rehearsal = r.b;
  }
  line.columns = c.integer(F::kColumns, 0, 100000);
  line.rows = c.integer(F::kRows, 0, 100000);
  line.hasTerm = c.textOrNull(F::kTerm, line.term);
  line.hasViewport = false;
  if (c.has(F::kViewport)) {
    if (c.present(F::kViewport).type != Value::kObject) Checker::wrong(F::kViewport);
    line.hasViewport = true;
  }
}

void checkItem(Checker& c, LineFields& f, RecordLine& line) {
  line.item = c.integer(F::kItem, 1, 80);
  const ItemShape& shape = itemShapes()[static_cast<std::size_t>(line.item)];
  line.group = c.integer(F::kGroup, 1, 8);
  if (line.group != shape.group) Checker::wrong(F::kGroup);
  if (shape.lists == 0) {
    if (c.has(F::kPicks)) Checker::wrong(F::kPicks);
    c.text(F::kTyped, line.typed);
    line.hasKeyed = c.has(F::kKeyed);
    if (line.hasKeyed) c.text(F::kKeyed, line.keyed);
    line.pickCount = 0;
  } else {
    if (c.has(F::kTyped) || c.has(F::kKeyed))
      Checker::wrong(c.has(F::kTyped) ? F::kTyped : F::kKeyed);
    if (c.present(F::kPicks).type != Value::kArray || f.picksBad || f.pickCount != shape.lists)
      Checker::wrong(F::kPicks);
    for (int i = 0; i < f.pickCount; ++i) {
      auto& given = f.picks[static_cast<std::size_t>(i)];
      Pick& pick = line.picks[static_cast<std::size_t>(i)];
      if (given.entry.type != Value::kInt || given.text.type != Value::kString)
        Checker::wrong(F::kPicks);
      if (given.entry.i < 1 || given.entry.i > shape.entries) Checker::outOfRange(F::kPicks);
      pick.entry = static_cast<int>(given.entry.i);
      pick.text.swap(given.text.s);
    }
    line.pickCount = f.pickCount;
  }
  // The line's verdict is only what its writer thought (the page leaves it
  // out): the item tables judge.
  line.hasStoredCorrect = c.has(F::kCorrect);
  if (line.hasStoredCorrect) {
    const Value& correct = c.present(F::kCorrect);
    if (correct.type != Value::kBool) Checker::wrong(F::kCorrect);
    line.storedCorrect = correct.b;
  }
  line.correct = judgedRight(line);
  line.seconds = c.number(F::kSeconds, kMaxTestSeconds);
  line.hasAt = line.hasSeq || c.has(F::kAt);
  if (line.hasAt) line.at = c.number(F::kAt, kUnbounded);
}

void checkPause(Checker& c, RecordLine& line) {
  std::string cause;
  c.text(F::kCause, cause);
  std::optional<record::Cause> known = record::causeNamed(cause);
  if (!known) Checker::wrong(F::kCause);
  line.cause = *known;
  line.hasAt = true;
  line.at = c.number(F::kAt, kUnbounded);
  line.seconds = c.number(F::kSeconds, kUnbounded);
}

void checkEnd(Checker& c, RecordLine& line) {
  std::string how;
  c.text(F::kHow, how);
  std::optional<record::Ending> ending = record::endingNamed(how);
  if (!ending) Checker::wrong(F::kHow);
  line.how = *ending;
  line.hasScore = !c.isNull(F::kScore);
  if (line.hasScore) {
    line.score = c.integer(F::kScore, 0, 80);
    line.percentage = c.number(F::kPercentage, 100);
    if (line.percentage != percentage(line.score)) Checker::wrong(F::kPercentage);
  } else if (!c.isNull(F::kPercentage)) {
    Checker::wrong(F::kPercentage);
  }
  line.hasBand = !c.isNull(F::kBand);
  if (line.hasBand) {
    line.band = c.integer(F::kBand, 1, 8);
    if (!line.hasScore) Checker::wrong(F::kBand);
    if (line.band != bandFor(line.score).number) Checker::wrong(F::kBand);
  }
  line.hasRating = c.textOrNull(F::kRating, line.rating);
  line.hasCounts = line.hasSeq || c.has(F::kAnswered);
  if (line.hasCounts) {
    line.answered = c.integer(F::kAnswered, 0, 80);
    line.pauses = c.integer(F::kPauses, 0, kMaxSeq);
    line.pausedSeconds = c.number(F::kPausedSeconds, kUnbounded);
  }
  line.testSeconds = c.number(F::kTestSeconds, kMaxTestSeconds);
  line.hasEnded = line.hasSeq || c.has(F::kEnded);
  if (line.hasEnded) line.ended = c.stamp(F::kEnded, parseUtcStamp);
}

}  // namespace

bool judgedRight(const RecordLine& item) {
  if (item.item < 1 || item.item > 80) return false;
  const ItemShape& shape = itemShapes()[static_cast<std::size_t>(item.item)];
  // One answer a thread, its buffers kept from line to line.
  thread_local Answer answer;
  answer.picks.clear();
  answer.typed.clear();
  for (int i = 0; i < item.pickCount; ++i)
    answer.picks.push_back(item.picks[static_cast<std::size_t>(i)].entry);
  if (item.pickCount == 0) appendScreenBytes(item.typed, answer.typed);
  return isRight(*shape.rule, answer);
}

bool LineParser::parse(std::string_view text, RecordLine& line, LineProblem& problem) {
  copy_.assign(text);
  copy_.append(kLinePadding, ' ');
  return parsePadded(std::string_view(copy_).substr(0, text.size()), line, problem);
}

bool LineParser::parsePadded(std::string_view text, RecordLine& line, LineProblem& problem) {
  // The parser looks past the end for a closing brace in an unbalanced
  // line; a line's end is a blank (its line end, or trimmed blanks), and
  // so that a damaged line's reason never depends on what follows it, a
  // line followed by anything else is read from a copy.
  if (text.data()[text.size()] != ' ' && text.data()[text.size()] != '\n' &&
      text.data()[text.size()] != '\r' && text.data()[text.size()] != '\t')
    return parse(text, line, problem);
  problem.torn = false;
  problem.tailAt = 0;
  if (readLine(text, line, problem)) return true;
  if (!jsonFailed_) return false;
  // A torn line that the next line was glued to (cat of a file that ended
  // in half a line): the whole line that begins inside it is read, and the
  // torn front named. Inside a JSON text a quote is escaped, so no string
  // of a whole line holds this.
  static constexpr std::string_view kFront = R"({"record":")";
  LineProblem first = problem;
  for (std::size_t at = text.find(kFront, 1); at != std::string_view::npos;
       at = text.find(kFront, at + 1)) {
    if (readLine(text.substr(at), line, problem)) {
      problem.tailAt = at;
      problem.torn = true;
      problem.why = "radek je useknuty a bez konce radku za nim pokracuje dalsi";
      return true;
    }
  }
  problem = first;
  return false;
}

bool LineParser::readLine(std::string_view text, RecordLine& line, LineProblem& problem) {
  LineFields& f = fields_;
  jsonFailed_ = false;
  if (!json_.read(text, f, problem)) {
    jsonFailed_ = true;
    return false;
  }
  try {
    Checker c(f);
    std::string kindName;
    c.text(F::kRecord, kindName);
    c.text(F::kRun, line.run);
    if (line.run.empty() || line.run.size() > kMaxRunIdBytes) Checker::wrong(F::kRun);
    line.hasSeq = c.has(F::kSeq);
    if (line.hasSeq) line.seq = static_cast<std::uint32_t>(c.integer(F::kSeq, 1, kMaxSeq));
    line.hasReceived = c.has(F::kReceived);
    if (line.hasReceived) line.received = c.stamp(F::kReceived, parseReceivedStamp);
    if (kindName == record::kind::kStart) {
      line.kind = Kind::kStart;
      checkStart(c, line);
    } else if (kindName == record::kind::kCountdown) {
      line.kind = Kind::kCountdown;
      line.hasAt = true;
      line.at = c.number(F::kAt, kUnbounded);
    } else if (kindName == record::kind::kItem) {
      line.kind = Kind::kItem;
      checkItem(c, f, line);
    } else if (kindName == record::kind::kPause) {
      line.kind = Kind::kPause;
      checkPause(c, line);
    } else if (kindName == record::kind::kEnd) {
      line.kind = Kind::kEnd;
      checkEnd(c, line);
    } else if (kindName == record::kind::kLost) {
      // A note beside the run's lines, not one of them.
      line.kind = Kind::kLost;
      if (line.hasSeq) Checker::wrong(F::kSeq);
    } else {
      throw Damaged{"neznamy druh zaznamu"};
    }
  } catch (const Damaged& d) {
    problem.why = d.why;
    return false;
  }
  return true;
}

}  // namespace dozovu::report
