/*
 * Turns one line of JSON text into a checked RecordLine in two stages. First the library's SAX
 * parser calls back into LineParser::Fields, which keeps the values of known fields with their
 * JSON types. Then a Checker takes the values out, tests them against ranges, the item tables and
 * one another, and throws Damaged at the first failure, which parse() turns into a reason for the
 * caller. One Fields object serves line after line, so it is reset first and strings are swapped,
 * not copied. Separately, readRawHead() and RawHead answer questions about the run id from the raw
 * front of a line.
 */
#include "report/record_line.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <vector>

#include "items/item.h"
#include "items/rating.h"
#include "report/report_text.h"

namespace dozovu::report {
namespace {

namespace fld = record::field;
using Json = nlohmann::json;

// What the item tables say about each item: its group, how many lists its
// answer takes (0: typed) and how many entries its list has.
struct ItemShape {
  int group = 0;
  int lists = 0;
  int entries = 0;
};
const std::array<ItemShape, 81>& itemShapes() {
  // Built once, on the first call. Item numbers index the array directly, so it has 81 places for
  // 1 to 80 and place 0 keeps its zeros.
  static const std::array<ItemShape, 81> kShapes = [] {
    std::array<ItemShape, 81> shapes{};
    for (const ItemGroup& g : itemGroups()) {
      for (const Item& i : g.items) {
        shapes.at(static_cast<std::size_t>(i.number)) = {g.number, i.lists(),
                                                         static_cast<int>(g.entriesOf(i).size())};
      }
    }
    return shapes;
  }();
  return kShapes;
}

// The top-level fields the report knows.
enum class F : std::uint8_t {
  // The order must match kFieldNames entry for entry, since fieldNamed() casts an index in that
  // array straight to F.
  kRecord,
  kRun,
  kSeq,
  kFormat,
  kVersion,
  kCandidate,
  kStarted,
  kLocal,
  kHost,
  kColumns,
  kRows,
  kTerm,
  kViewport,
  kAt,
  kItem,
  kGroup,
  kTyped,
  kPicks,
  kCorrect,
  kSeconds,
  kCause,
  kHow,
  kScore,
  kPercentage,
  kBand,
  kRating,
  kAnswered,
  kPauses,
  kPausedSeconds,
  kTestSeconds,
  kEnded,
  kCount,
  // One past the last real field, so it must not be used as an index into kFieldNames or
  // Fields::top.
  kNone = kCount,
};
// The size comes from F::kCount: a name too many does not compile, but a name too few does, and
// leaves an empty name at the end.
constexpr std::array<std::string_view, static_cast<std::size_t>(F::kCount)> kFieldNames = {
    fld::kRecord,        fld::kRun,         fld::kSeq,      fld::kFormat,
    fld::kVersion,       fld::kCandidate,   fld::kStarted,  fld::kLocal,
    fld::kHost,          fld::kColumns,     fld::kRows,     fld::kTerm,
    fld::kViewport,      fld::kAt,          fld::kItem,     fld::kGroup,
    fld::kTyped,         fld::kPicks,       fld::kCorrect,  fld::kSeconds,
    fld::kCause,         fld::kHow,         fld::kScore,    fld::kPercentage,
    fld::kBand,          fld::kRating,      fld::kAnswered, fld::kPauses,
    fld::kPausedSeconds, fld::kTestSeconds, fld::kEnded,
};

F fieldNamed(std::string_view name) {
  for (std::size_t i = 0; i < kFieldNames.size(); ++i) {
    if (name == kFieldNames[i]) return static_cast<F>(i);
  }
  return F::kNone;
}

// One value as the parser saw it; containers only as their kind.
struct Value {
  enum Type : std::uint8_t { kAbsent, kNull, kBool, kInt, kFloat, kString, kArray, kObject };
  Type type = kAbsent;
  bool b = false;
  std::int64_t i = 0;
  double d = 0;
  std::string s;
};

// Thrown by the checks below and caught in LineParser::parse(). It does not derive from
// std::exception.
struct Damaged {
  std::string why;
};

}  // namespace

// The values of one line, filled by the SAX parser. Containers are followed
// only where a record has them (the picks, the viewport); any other is
// skipped, but no deeper than a record ever nests.
struct LineParser::Fields {
  enum class Ctx : std::uint8_t { kTop, kPicks, kPick, kViewport, kSkip };

  // Indexed by F; a field the line does not have stays kAbsent.
  std::array<Value, static_cast<std::size_t>(F::kCount)> top;
  struct PickValues {
    Value entry;
    Value text;
  };
  std::array<PickValues, 2> picks;
  int pickCount = 0;
  bool picksBad = false;  // an element not an object, or more than two
  Value width;
  Value height;

  // The kinds of the containers now open, outermost first; the innermost is stack[depth - 1].
  std::array<Ctx, kMaxDepth> stack{};
  int depth = 0;
  // The field named by the last top-level key. Keys inside containers leave it alone; open()
  // consults it to tell picks and viewport from other fields.
  F pending = F::kNone;
  Value* slot = nullptr;  // where the next value goes; null: nowhere
  std::string failure;    // why the parse was stopped, when the handler stopped it
  // How many characters the parser had read when it failed; it has a meaning only while
  // parseFailed is set.
  std::size_t errorAt = 0;
  bool parseFailed = false;

  void reset() {
    // Only the types are cleared. Old numbers and strings stay behind, which keeps the string
    // buffers, so a value must not be read before its type is checked.
    for (Value& v : top) v.type = Value::kAbsent;
    for (PickValues& p : picks) p.entry.type = p.text.type = Value::kAbsent;
    pickCount = 0;
    picksBad = false;
    width.type = height.type = Value::kAbsent;
    depth = 0;
    pending = F::kNone;
    slot = nullptr;
    failure.clear();
    parseFailed = false;
  }

  Value& field(F f) { return top[static_cast<std::size_t>(f)]; }
  // Needs depth of at least 1; callers test for depth 0 first, or run where a container is known
  // to be open.
  Ctx here() const { return stack[static_cast<std::size_t>(depth - 1)]; }

  // Returns false so that a callback can return the result directly, which makes the parser stop.
  bool stop(std::string why) {
    failure = std::move(why);
    return false;
  }

  // A value arrives: into the slot the last key chose, if any.
  Value* take() {
    if (depth == 0) {
      stop("neni objekt JSON");
      return nullptr;
    }
    if (here() == Ctx::kPicks) {
      // A bare value among the picks does not stop the parse; it is remembered, and checkItem()
      // refuses the line if it turns out to be an item.
      picksBad = true;
      return nullptr;
    }
    Value* v = slot;
    // A slot serves one value: the next one needs a new key.
    slot = nullptr;
    return v;
  }

  bool open(bool object) {
    // Tested before the push, so the stack cannot overflow: with three containers open, a fourth
    // ends the parse.
    if (depth == kMaxDepth) return stop("vnoreni je hlubsi nez u kazdeho zaznamu");
    if (depth == 0 && !object) return stop("neni objekt JSON");
    Ctx ctx = Ctx::kSkip;
    if (depth == 0) {
      ctx = Ctx::kTop;
    } else if (here() == Ctx::kTop && slot != nullptr) {
      // The kind is stored even when the contents are skipped. The field then counts as present,
      // and a check that wants a text or a number finds the wrong type.
      slot->type = object ? Value::kObject : Value::kArray;
      if (pending == F::kPicks && !object) ctx = Ctx::kPicks;
      if (pending == F::kViewport && object) ctx = Ctx::kViewport;
    } else if (here() == Ctx::kPicks) {
      // The first object raises pickCount to 1 and its keys fill picks[0]; the second fills
      // picks[1]. A third is skipped, so key() cannot index past the array.
      if (object && pickCount < 2) {
        ctx = Ctx::kPick;
        ++pickCount;
      } else {
        picksBad = true;
      }
    }
    // Without this, the first value inside a skipped array would land in the field that the array
    // belongs to.
    slot = nullptr;
    stack[static_cast<std::size_t>(depth++)] = ctx;
    return true;
  }

  bool close() {
    --depth;
    slot = nullptr;
    return true;
  }

  // SAX interface (nlohmann::json_sax).
  bool null() {
    // take() gives null both for a value nobody wants and for a stopped parse; the failure text
    // tells the two apart, so an unwanted value lets the parse go on.
    if (Value* v = take()) v->type = Value::kNull;
    return failure.empty();
  }
  bool boolean(bool b) {
    if (Value* v = take()) {
      v->type = Value::kBool;
      v->b = b;
    }
    return failure.empty();
  }
  bool number_integer(Json::number_integer_t n) {  // NOLINT(readability-identifier-naming)
    if (Value* v = take()) {
      v->type = Value::kInt;
      v->i = n;
      // Kept as a double too, so that number() accepts 5 as well as 5.0.
      v->d = static_cast<double>(n);
    }
    return failure.empty();
  }
  bool number_unsigned(Json::number_unsigned_t n) {  // NOLINT(readability-identifier-naming)
    if (Value* v = take()) {
      // The parser reports non-negative integers here and negative ones in number_integer. Above
      // 9223372036854775807 the cast to a signed value would not keep the number, so it is stored
      // as a float and integer() calls it out of range.
      if (n > static_cast<Json::number_unsigned_t>(std::numeric_limits<std::int64_t>::max())) {
        v->type = Value::kFloat;  // too big for any integer field
      } else {
        v->type = Value::kInt;
        v->i = static_cast<std::int64_t>(n);
      }
      v->d = static_cast<double>(n);
    }
    return failure.empty();
  }
  bool number_float(Json::number_float_t n, const std::string&) {  // NOLINT
    if (Value* v = take()) {
      v->type = Value::kFloat;
      v->d = n;
    }
    return failure.empty();
  }
  bool string(std::string& s) {
    if (Value* v = take()) {
      v->type = Value::kString;
      v->s.assign(s);  // the parser's buffer stays its own, and keeps its size
    }
    return failure.empty();
  }
  bool binary(Json::binary_t&) { return true; }          // not in JSON text
  bool start_object(std::size_t) { return open(true); }  // NOLINT(readability-identifier-naming)
  bool end_object() { return close(); }                  // NOLINT(readability-identifier-naming)
  bool start_array(std::size_t) { return open(false); }  // NOLINT(readability-identifier-naming)
  bool end_array() { return close(); }                   // NOLINT(readability-identifier-naming)
  bool key(std::string& name) {
    slot = nullptr;
    Value* v = nullptr;
    switch (here()) {
      case Ctx::kTop:
        // An unknown name gets no slot and its value is dropped, so extra fields do not damage a
        // line.
        pending = fieldNamed(name);
        if (pending != F::kNone) v = &field(pending);
        break;
      case Ctx::kPick: {
        // pickCount is at least 1 here, because open() raises it before it enters kPick.
        PickValues& p = picks[static_cast<std::size_t>(pickCount - 1)];
        if (name == std::string_view(fld::kEntry)) v = &p.entry;
        if (name == std::string_view(fld::kText)) v = &p.text;
        break;
      }
      case Ctx::kViewport:
        if (name == std::string_view(fld::kWidth)) v = &width;
        if (name == std::string_view(fld::kHeight)) v = &height;
        break;
      case Ctx::kPicks:
      case Ctx::kSkip:
        break;
    }
    // A type other than kAbsent means that this key already stored a value. This relies on reset()
    // having cleared the types, and covers known fields only: unknown names may repeat.
    if (v != nullptr && v->type != Value::kAbsent)
      return stop("pole \"" + name + "\" je uvedeno dvakrat");
    slot = v;
    return true;
  }
  bool parse_error(std::size_t at, const std::string&,  // NOLINT(readability-identifier-naming)
                   const nlohmann::detail::exception&) {
    // Called for text the parser itself rejects. When a callback returns false the parser just
    // ends, so parseFailed stays false and failure holds the reason.
    parseFailed = true;
    errorAt = at;
    return false;
  }
};

namespace {

// The checks of one kind's fields, each failure thrown as Damaged.
class Checker {
 public:
  explicit Checker(LineParser::Fields& f) : f_(f) {}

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
    // The swap hands the line's old buffer back to the parser for reuse. Afterwards the field
    // holds an earlier line's text, so a field can be taken only once per line.
    out.swap(v.s);
  }
  // A text or null: false for null.
  bool textOrNull(F f, std::string& out) {
    if (present(f).type == Value::kNull) return false;
    text(f, out);
    return true;
  }
  // Both bounds must fit in an int, since the result is narrowed after the range test.
  int integer(F f, std::int64_t lowest, std::int64_t highest) {
    const Value& v = present(f);
    if (v.type != Value::kInt) {
      // A number written as 3.0 arrives as a float and is refused too.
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
  Timestamp utcStamp(F f) {
    std::string s;
    text(f, s);
    std::optional<Timestamp> t = parseUtcStamp(s);
    if (!t) wrong(f);
    // Gives the buffer back to the field, so that the next line need not allocate it again.
    f_.field(f).s.swap(s);
    return *t;
  }
  Timestamp localStamp(F f) {
    std::string s;
    text(f, s);
    std::optional<Timestamp> t = parseLocalStamp(s);
    if (!t) wrong(f);
    f_.field(f).s.swap(s);
    return *t;
  }

  static std::string name(F f) { return std::string(kFieldNames[static_cast<std::size_t>(f)]); }

 private:
  LineParser::Fields& f_;
};

constexpr double kUnbounded = std::numeric_limits<double>::max();

void checkStart(Checker& c, RecordLine& line) {
  // Tested before the general range, so that a format newer than this program knows is named by
  // its number instead of being called out of range.
  const Value& format = c.present(F::kFormat);
  if (format.type == Value::kInt && format.i > record::kFormatVersion)
    throw Damaged{"neznamy format " + integerText(format.i)};
  line.format = c.integer(F::kFormat, record::kOldestFormat, record::kFormatVersion);
  c.text(F::kVersion, line.version);
  // Null is a valid value, meaning no candidate, but a missing field damages the line.
  line.hasCandidate = c.textOrNull(F::kCandidate, line.candidate);
  line.started = c.utcStamp(F::kStarted);
  // Fields new in format 2 are required on a line that numbers itself.
  line.hasLocal = line.hasSeq || c.has(F::kLocal);
  if (line.hasLocal) line.local = c.localStamp(F::kLocal);
  // There are three cases: an unnumbered line without the field has no host and textOrNull() is
  // not called; null means no host; a numbered line must have the field, even if null.
  line.hasHost = (line.hasSeq || c.has(F::kHost)) && c.textOrNull(F::kHost, line.host);
  line.columns = c.integer(F::kColumns, 0, 100000);
  line.rows = c.integer(F::kRows, 0, 100000);
  line.hasTerm = c.textOrNull(F::kTerm, line.term);
  line.hasViewport = false;
  if (c.has(F::kViewport)) {
    if (c.present(F::kViewport).type != Value::kObject) Checker::wrong(F::kViewport);
    line.hasViewport = true;
  }
}

void checkItem(Checker& c, LineParser::Fields& f, RecordLine& line) {
  // The range also keeps the index into itemShapes() within its 81 places.
  line.item = c.integer(F::kItem, 1, 80);
  const ItemShape& shape = itemShapes()[static_cast<std::size_t>(line.item)];
  line.group = c.integer(F::kGroup, 1, 8);
  if (line.group != shape.group) Checker::wrong(F::kGroup);
  if (shape.lists == 0) {
    // An answer is either typed or picked. The other field must be absent altogether; even a null
    // there is refused.
    if (c.has(F::kPicks)) Checker::wrong(F::kPicks);
    c.text(F::kTyped, line.typed);
    line.pickCount = 0;
  } else {
    if (c.has(F::kTyped)) Checker::wrong(F::kTyped);
    // The number of picks must equal the number of lists: an item with two lists and one pick is
    // damaged.
    if (c.present(F::kPicks).type != Value::kArray || f.picksBad || f.pickCount != shape.lists)
      Checker::wrong(F::kPicks);
    for (int i = 0; i < f.pickCount; ++i) {
      auto& given = f.picks[static_cast<std::size_t>(i)];
      Pick& pick = line.picks[static_cast<std::size_t>(i)];
      if (given.entry.type != Value::kInt || given.text.type != Value::kString)
        Checker::wrong(F::kPicks);
      // Entries count from 1: in a list of 5, the values 1 to 5 pass, and 0 and 6 do not.
      if (given.entry.i < 1 || given.entry.i > shape.entries) Checker::outOfRange(F::kPicks);
      pick.entry = static_cast<int>(given.entry.i);
      pick.text.swap(given.text.s);
    }
    line.pickCount = f.pickCount;
  }
  const Value& correct = c.present(F::kCorrect);
  if (correct.type != Value::kBool) Checker::wrong(F::kCorrect);
  line.correct = correct.b;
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
  // A missing score is not null, so it goes on to integer(), which reports the field as missing.
  line.hasScore = !c.isNull(F::kScore);
  if (line.hasScore) {
    line.score = c.integer(F::kScore, 0, 80);
    line.percentage = c.number(F::kPercentage, 100);
    // Compared exactly, so the number in the text must read back as the very double that
    // percentage() returns for this score.
    if (line.percentage != percentage(line.score)) Checker::wrong(F::kPercentage);
  } else if (!c.isNull(F::kPercentage)) {
    Checker::wrong(F::kPercentage);
  }
  line.hasBand = !c.isNull(F::kBand);
  if (line.hasBand) {
    line.band = c.integer(F::kBand, 1, 8);
    // Must come before the next test: without a score, line.score still holds a value from an
    // earlier line.
    if (!line.hasScore) Checker::wrong(F::kBand);
    if (line.band != bandFor(line.score).number) Checker::wrong(F::kBand);
  }
  line.hasRating = c.textOrNull(F::kRating, line.rating);
  // On an unnumbered line the answered field decides for all three counts: if it is there, the
  // other two are required.
  line.hasCounts = line.hasSeq || c.has(F::kAnswered);
  if (line.hasCounts) {
    line.answered = c.integer(F::kAnswered, 0, 80);
    line.pauses = c.integer(F::kPauses, 0, kMaxSeq);
    line.pausedSeconds = c.number(F::kPausedSeconds, kUnbounded);
  }
  line.testSeconds = c.number(F::kTestSeconds, kMaxTestSeconds);
  line.hasEnded = line.hasSeq || c.has(F::kEnded);
  if (line.hasEnded) line.ended = c.utcStamp(F::kEnded);
}

}  // namespace

LineParser::LineParser() : fields_(std::make_unique<Fields>()) {}
// Defined here, where Fields is a complete type, because unique_ptr needs that to delete it.
LineParser::~LineParser() = default;

bool LineParser::parse(std::string_view text, RecordLine& line, LineProblem& problem) {
  Fields& f = *fields_;
  // Must come first: the types left by the previous line would look like duplicate keys.
  f.reset();
  problem.torn = false;
  bool parsed = false;
  try {
    // The library's JSON parser itself, as Json::sax_parse uses it for JSON:
    // sax_parse would also build the binary formats' reader, whose ldexp
    // (for CBOR's half floats) makes a static build load libm.so at every
    // start of the program.
    using Input = decltype(nlohmann::detail::input_adapter(text.begin(), text.end()));
    parsed = nlohmann::detail::parser<Json, Input>(
                 nlohmann::detail::input_adapter(text.begin(), text.end()), nullptr, true, false)
                 .sax_parse(&f, true);
  } catch (const std::exception&) {
    // Not thrown by the library in SAX mode; kept so that no input ends the
    // report.
    f.parseFailed = true;
    f.errorAt = 0;
  }
  if (!parsed) {
    // A reason set by the handler comes first, as it is more exact than the general messages
    // below.
    if (!f.failure.empty()) {
      problem.why = f.failure;
    } else if (f.parseFailed && f.errorAt > text.size()) {
      // The parser read the whole line and wanted more: a line cut short.
      problem.why = "radek je useknuty";
      // Reading past the end counts as one more character. For a line cut to {"run":"ab, which is
      // 10 bytes, the parser fails at 11, and 11 > 10 marks it as torn; an error within the text
      // stays at 10 or below.
      problem.torn = true;
    } else {
      problem.why = "neni platny JSON";
    }
    return false;
  }
  try {
    Checker c(f);
    std::string kindName;
    c.text(F::kRecord, kindName);
    c.text(F::kRun, line.run);
    if (line.run.empty() || line.run.size() > kMaxRunIdBytes) Checker::wrong(F::kRun);
    // Set before the checks by kind, which use hasSeq to decide whether the format 2 fields are
    // required.
    line.hasSeq = c.has(F::kSeq);
    if (line.hasSeq) line.seq = static_cast<std::uint32_t>(c.integer(F::kSeq, 1, kMaxSeq));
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
    } else {
      throw Damaged{"neznamy druh zaznamu"};
    }
  } catch (const Damaged& d) {
    // The line may be partly overwritten by now, so the caller must not use it after false.
    problem.why = d.why;
    return false;
  }
  return true;
}

bool readRawHead(std::string_view text, RawHead& head) {
  // Looked at for every line a --run skips: fixed comparisons, no searching.
  const char* p = text.data();
  const char* end = p + text.size();
  auto follows = [&](const char* what, std::size_t n) {
    // The remaining length is tested before memcmp, so nothing is read past the end; p moves only
    // on a match.
    if (static_cast<std::size_t>(end - p) < n || std::memcmp(p, what, n) != 0) return false;
    p += n;
    return true;
  };
  if (!follows(R"({"record":")", 11)) return false;
  const char* kind = p;
  while (p < end && *p >= 'a' && *p <= 'z') ++p;
  if (p == kind || end - p < 2 || p[0] != '"' || p[1] != ',') return false;
  // Both views point into text and are valid only as long as it is. The kind may be set even if a
  // later step returns false.
  head.kind = std::string_view(kind, static_cast<std::size_t>(p - kind));
  p += 2;
  if (follows(R"("format":)", 9)) {
    while (p < end && *p >= '0' && *p <= '9') ++p;
    if (p == end || *p != ',') return false;
    ++p;
  }
  if (!follows(R"("run":")", 7)) return false;
  head.tail = std::string_view(p, static_cast<std::size_t>(end - p));
  return true;
}

RawHead::Match RawHead::runBegins(std::string_view prefix) const {
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (i == tail.size() || tail[i] == '\\') return Match::kUnknown;
    // With the tail ab-1", the prefix ab-12 meets the quote where it wants a 2, and the answer is
    // no.
    if (tail[i] != prefix[i]) return Match::kNo;  // the id's closing quote included
  }
  return Match::kYes;
}

RawHead::Match RawHead::runIs(std::string_view id) const {
  Match m = runBegins(id);
  if (m != Match::kYes) return m;
  // After kYes the tail is at least as long as the id, so testing for equal length is enough to
  // make tail[id.size()] valid.
  if (id.size() == tail.size() || tail[id.size()] == '\\') return Match::kUnknown;
  return tail[id.size()] == '"' ? Match::kYes : Match::kNo;
}

std::optional<std::string_view> RawHead::run() const {
  for (std::size_t i = 0; i < tail.size(); ++i) {
    if (tail[i] == '\\') return std::nullopt;
    // An empty id gives none, as does a line that ends before the closing quote.
    if (tail[i] == '"') return i == 0 ? std::nullopt : std::optional(tail.substr(0, i));
  }
  return std::nullopt;
}

}  // namespace dozovu::report
