/*
 * Turns the rule of each item into readable text, once for the whole item table, and then serves
 * lookups from that array. The first call to rightAnswerText fills it by running textOf over every
 * group; later calls only check the number and index.
 */
#include "report/right_answer.h"

#include <array>
#include <stdexcept>
#include <variant>

#include "console/text_functions.h"
#include "items/item.h"
#include "record/record_text.h"
#include "report/report_text.h"

namespace dozovu::report {
namespace {

std::string joined(const std::vector<std::string>& keys) {
  std::string out;
  for (const std::string& k : keys) {
    if (!out.empty()) out += " | ";
    out += k;
  }
  return out;
}

std::string textOf(const ItemGroup& group, const Item& item) {
  // Entry numbers count from 1, so key 3 reads entries[2]. A key of 0 or past the last entry makes
  // at() throw.
  auto entry = [&](int n) {
    const std::vector<std::string>& entries = group.entriesOf(item);
    return integerText(n) + " " +
           record::utf8OfScreenText(trimmed(entries.at(static_cast<std::size_t>(n - 1))));
  };
  struct Visitor {
    decltype(entry)& entryText;
    std::string operator()(const PickIndex& r) const { return entryText(r.key); }
    std::string operator()(const PickPair& r) const {
      return entryText(r.first) + " | " + entryText(r.second);
    }
    std::string operator()(const NumberEquals& r) const {
      std::vector<std::string> keys;
      for (double k : r.keys) keys.push_back(shortestText(k));
      return joined(keys);
    }
    std::string operator()(const TextEquals& r) const {
      std::vector<std::string> keys;
      for (const std::string& k : r.keys) keys.push_back(record::utf8OfScreenText(k));
      return joined(keys);
    }
    std::string operator()(const UpperTextEquals& r) const {
      std::vector<std::string> keys;
      for (const std::string& k : r.keys) keys.push_back(record::utf8OfScreenText(k));
      return joined(keys);
    }
  };
  return std::visit(Visitor{entry}, item.rule);
}

}  // namespace

const std::string& rightAnswerText(int item) {
  // Filled on the first call and kept until the program ends, so the returned references stay
  // valid. Item 1 goes to slot 0 and item 80 to slot 79; a number outside that range in the table
  // throws, and one that is absent leaves an empty text.
  static const std::array<std::string, 80> kTexts = [] {
    std::array<std::string, 80> texts;
    for (const ItemGroup& g : itemGroups()) {
      for (const Item& i : g.items) texts.at(static_cast<std::size_t>(i.number - 1)) = textOf(g, i);
    }
    return texts;
  }();
  if (item < 1 || item > 80) throw std::out_of_range("item");
  return kTexts[static_cast<std::size_t>(item - 1)];
}

}  // namespace dozovu::report
