#include "report/line_json.h"

// Errors as values only: no input may throw out of the parser.
#define SIMDJSON_EXCEPTIONS 0  // NOLINT(cppcoreguidelines-macro-usage)
#include <simdjson.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

namespace dozovu::report {

static_assert(kLinePadding >= simdjson::SIMDJSON_PADDING);

namespace {

namespace od = simdjson::ondemand;

// Names by length, then compared: keys are a few bytes, and most lengths
// hold one or two names.
struct FieldIndex {
  static constexpr std::size_t kLongest = 16;
  std::array<std::array<std::uint8_t, 8>, kLongest + 1> byLength{};
  std::array<std::uint8_t, kLongest + 1> counts{};
  constexpr FieldIndex() {
    for (std::size_t f = 0; f < record::kTopLevelFields; ++f) {
      std::size_t n = record::kFieldNames[f].size();
      byLength[n][counts[n]++] = static_cast<std::uint8_t>(f);
    }
  }
};
constexpr FieldIndex kIndex;

// Why a walk stopped: the line is not JSON (the reason found apart), or a
// check of ours.
enum class Stop : std::uint8_t { kNone, kJson, kOurs };

}  // namespace

namespace {

// The names as two words each, zero after the name: a key the line holds
// (16 readable bytes at it, the padding) is told by two comparisons.
static_assert(std::endian::native == std::endian::little);
struct PaddedNames {
  std::array<std::array<std::uint64_t, 2>, record::kTopLevelFields> words{};
  PaddedNames() {
    for (std::size_t f = 0; f < record::kTopLevelFields; ++f) {
      std::array<char, 16> bytes{};
      std::memcpy(bytes.data(), record::kFieldNames[f].data(), record::kFieldNames[f].size());
      std::memcpy(words[f].data(), bytes.data(), bytes.size());
    }
  }
};
const PaddedNames kPadded;

// topLevelField for a key of `n` bytes at `key`, which 16 readable bytes
// follow.
Field fieldOfPaddedKey(const char* key, std::size_t n) {
  if (n > FieldIndex::kLongest || kIndex.counts[n] == 0) return Field::kTopLevel;
  std::array<std::uint64_t, 2> w{};
  std::memcpy(w.data(), key, sizeof w);
  // Only the key's own bytes (the low ones of each word).
  if (n < 8) {
    w[0] &= n == 0 ? 0 : ~std::uint64_t{0} >> (64 - 8 * n);
    w[1] = 0;
  } else {
    w[1] &= n == 8 ? 0 : ~std::uint64_t{0} >> (128 - 8 * n);
  }
  for (std::uint8_t i = 0; i < kIndex.counts[n]; ++i) {
    std::uint8_t f = kIndex.byLength[n][i];
    if (kPadded.words[f][0] == w[0] && kPadded.words[f][1] == w[1]) return static_cast<Field>(f);
  }
  return Field::kTopLevel;
}

}  // namespace

Field topLevelField(std::string_view name) {
  if (name.size() > FieldIndex::kLongest) return Field::kTopLevel;
  for (std::uint8_t i = 0; i < kIndex.counts[name.size()]; ++i) {
    std::uint8_t f = kIndex.byLength[name.size()][i];
    if (std::memcmp(record::kFieldNames[f].data(), name.data(), name.size()) == 0)
      return static_cast<Field>(f);
  }
  return Field::kTopLevel;
}

struct LineJson::Impl {
  od::parser parser;
  LineFields* f = nullptr;
  LineProblem* problem = nullptr;

  Stop ours(std::string why) {
    problem->why = std::move(why);
    problem->torn = false;
    return Stop::kOurs;
  }
  Stop twice(std::string_view name) {
    return ours("pole \"" + std::string(name) + "\" je uvedeno dvakrat");
  }
  Stop deep() { return ours("vnoreni je hlubsi nez u kazdeho zaznamu"); }

  // `v`, inside `depth` containers, into `into` (null: checked and
  // dropped). A container is walked through, its kind noted.
  Stop any(od::value v, int depth, Value* into) {
    od::json_type type;
    if (v.type().get(type) != simdjson::SUCCESS) return Stop::kJson;
    switch (type) {
      case od::json_type::object: {
        if (depth == kMaxDepth) return deep();
        if (into != nullptr) into->type = Value::kObject;
        od::object o;
        if (v.get_object().get(o) != simdjson::SUCCESS) return Stop::kJson;
        for (auto entry : o) {
          od::field field;
          if (std::move(entry).get(field) != simdjson::SUCCESS) return Stop::kJson;
          if (Stop s = any(field.value(), depth + 1, nullptr); s != Stop::kNone) return s;
        }
        return Stop::kNone;
      }
      case od::json_type::array: {
        if (depth == kMaxDepth) return deep();
        if (into != nullptr) into->type = Value::kArray;
        od::array a;
        if (v.get_array().get(a) != simdjson::SUCCESS) return Stop::kJson;
        for (auto element : a) {
          od::value e;
          if (element.get(e) != simdjson::SUCCESS) return Stop::kJson;
          if (Stop s = any(e, depth + 1, nullptr); s != Stop::kNone) return s;
        }
        return Stop::kNone;
      }
      case od::json_type::number:
        return number(v, into);
      case od::json_type::string: {
        std::string_view s;
        if (v.get_string().get(s) != simdjson::SUCCESS) return Stop::kJson;
        if (into != nullptr) {
          into->type = Value::kString;
          into->s.assign(s);
        }
        return Stop::kNone;
      }
      case od::json_type::boolean: {
        bool b = false;
        if (v.get_bool().get(b) != simdjson::SUCCESS) return Stop::kJson;
        if (into != nullptr) {
          into->type = Value::kBool;
          into->b = b;
        }
        return Stop::kNone;
      }
      case od::json_type::null: {
        bool null = false;
        if (v.is_null().get(null) != simdjson::SUCCESS || !null) return Stop::kJson;
        if (into != nullptr) into->type = Value::kNull;
        return Stop::kNone;
      }
    }
    return Stop::kJson;
  }

  // Integers as such (one beyond a 64-bit integer as a number too big for
  // any integer field), the rest as doubles; a number no double holds is
  // not JSON the report takes.
  static Stop number(od::value v, Value* into) {
    Value scratch;
    Value& out = into != nullptr ? *into : scratch;
    od::number n;
    if (v.get_number().get(n) == simdjson::SUCCESS) {
      switch (n.get_number_type()) {
        case od::number_type::signed_integer:
          out.type = Value::kInt;
          out.i = n.get_int64();
          out.d = static_cast<double>(out.i);
          return Stop::kNone;
        case od::number_type::unsigned_integer:
          out.type = Value::kFloat;  // beyond any integer field
          out.d = static_cast<double>(n.get_uint64());
          return Stop::kNone;
        case od::number_type::floating_point_number:
          out.type = Value::kFloat;
          out.d = n.get_double();
          return Stop::kNone;
      }
      return Stop::kJson;
    }
    double d = 0;  // an integer of more digits than 64 bits hold
    if (v.get_double().get(d) != simdjson::SUCCESS) return Stop::kJson;
    out.type = Value::kFloat;
    out.d = d;
    return Stop::kNone;
  }

  // The picks: an array of up to two objects of an entry and a text.
  Stop picks(od::value v, Value& into) {
    od::json_type type;
    if (v.type().get(type) != simdjson::SUCCESS) return Stop::kJson;
    if (type != od::json_type::array) return any(v, 1, &into);
    into.type = Value::kArray;
    od::array a;
    if (v.get_array().get(a) != simdjson::SUCCESS) return Stop::kJson;
    for (auto element : a) {
      od::value e;
      if (element.get(e) != simdjson::SUCCESS || e.type().get(type) != simdjson::SUCCESS)
        return Stop::kJson;
      if (type != od::json_type::object || f->pickCount == 2) {
        f->picksBad = true;
        if (Stop s = any(e, 2, nullptr); s != Stop::kNone) return s;
        continue;
      }
      LineFields::PickValues& pick = f->picks[static_cast<std::size_t>(f->pickCount++)];
      if (Stop s = members(e, 2,
                           [&](std::string_view key) -> Value* {
                             if (key == record::field::kEntry) return &pick.entry;
                             if (key == record::field::kText) return &pick.text;
                             return nullptr;
                           });
          s != Stop::kNone)
        return s;
    }
    return Stop::kNone;
  }

  // Each member of `o` to `member(key, value, padded)`, until one stops;
  // `padded`: the key is where the line holds it (it had no escape), and
  // 16 bytes may be read at it.
  template <typename Member>
  static Stop eachMember(od::object& o, Member member) {
    for (auto entry : o) {
      od::field field;
      if (std::move(entry).get(field) != simdjson::SUCCESS) return Stop::kJson;
      // The key's bytes in the line, up to its closing quote, are the key
      // itself unless an escape comes first (the parser found the quote).
      const char* raw = field.key().raw();
      const char* end = raw;
      while (*end != '"' && *end != '\\') ++end;
      std::string_view key(raw, static_cast<std::size_t>(end - raw));
      bool padded = *end == '"';
      if (!padded && field.unescaped_key().get(key) != simdjson::SUCCESS) return Stop::kJson;
      if (Stop s = member(key, field.value(), padded); s != Stop::kNone) return s;
    }
    return Stop::kNone;
  }

  // The members of the object `v` (inside `depth` containers), each into
  // where `slot(key)` says.
  template <typename Slot>
  Stop members(od::value v, int depth, Slot slot) {
    od::object o;
    if (v.get_object().get(o) != simdjson::SUCCESS) return Stop::kJson;
    return eachMember(o, [&](std::string_view key, od::value member, bool /*padded*/) {
      Value* into = slot(key);
      if (into != nullptr && into->type != Value::kAbsent) return twice(key);
      return any(member, depth + 1, into);
    });
  }

  // A member of the line itself.
  Stop top(std::string_view key, od::value v, bool padded) {
    Field which = padded ? fieldOfPaddedKey(key.data(), key.size()) : topLevelField(key);
    if (which == Field::kTopLevel) return any(v, 1, nullptr);
    Value& into = f->field(which);
    if (into.type != Value::kAbsent) return twice(key);
    if (which == Field::kPicks) return picks(v, into);
    od::json_type t{};
    if (which == Field::kViewport && v.type().get(t) == simdjson::SUCCESS &&
        t == od::json_type::object) {
      into.type = Value::kObject;
      return members(v, 1, [&](std::string_view k) -> Value* {
        if (k == record::field::kWidth) return &f->width;
        if (k == record::field::kHeight) return &f->height;
        return nullptr;
      });
    }
    return any(v, 1, &into);
  }

  Stop line(std::string_view text) {
    od::document doc;
    if (parser.iterate(text.data(), text.size(), text.size() + kLinePadding).get(doc) !=
        simdjson::SUCCESS)
      return Stop::kJson;
    od::json_type type;
    if (doc.type().get(type) != simdjson::SUCCESS || type != od::json_type::object)
      return Stop::kJson;
    od::object o;
    if (doc.get_object().get(o) != simdjson::SUCCESS) return Stop::kJson;
    if (Stop s = eachMember(
            o, [&](std::string_view key, od::value v, bool padded) { return top(key, v, padded); });
        s != Stop::kNone)
      return s;
    // Nothing may follow the object.
    const char* rest = nullptr;
    if (doc.current_location().get(rest) == simdjson::SUCCESS) return Stop::kJson;
    return Stop::kNone;
  }
};

LineJson::LineJson() : impl_(std::make_unique<Impl>()) {}
LineJson::~LineJson() = default;

bool LineJson::read(std::string_view text, LineFields& fields, LineProblem& problem) {
  fields.reset();
  impl_->f = &fields;
  impl_->problem = &problem;
  switch (impl_->line(text)) {
    case Stop::kNone:
      return true;
    case Stop::kOurs:
      return false;
    case Stop::kJson:
      break;
  }
  problem = damageOf(text);
  return false;
}

}  // namespace dozovu::report
