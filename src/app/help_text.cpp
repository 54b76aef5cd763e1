#include "app/help_text.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <vector>

#include "app/options.h"
#include "console/program_end.h"

namespace dozovu::app {
namespace {

// The widest line --help has, so that it fits the 80 columns it talks of.
constexpr std::size_t kMaxLine = 79;
// The widest option (with its value) that has its help beside it.
constexpr std::size_t kMaxLeft = 21;

// "-h | --help", "--record SOUBOR".
std::string form(const OptionRow& row) {
  std::string out;
  if (row.shortName != 0) out = std::string("-") + row.shortName + " | ";
  out += std::string("--") + row.name;
  if (row.value != nullptr) out += std::string(" ") + row.value;
  return out;
}

bool nestedIn(const OptionRow& row, const OptionRow& outer) {
  return row.needs == outer.id && !outer.leads;
}

// The usage's items for one group: "[--record SOUBOR [--candidate ID]]",
// "[--proctored]"; the rows of one oneOf set in one pair of brackets.
std::vector<std::string> usageItems(OptionGroup group) {
  const std::span<const OptionRow> rows = optionRows();
  std::vector<std::string> items;
  int openSet = 0;
  for (const OptionRow& row : rows) {
    if (row.group != group) continue;
    bool nested = false;
    for (const OptionRow& outer : rows) nested = nested || nestedIn(row, outer);
    if (nested) continue;
    std::string text = form(row);
    for (const OptionRow& inner : rows) {
      if (nestedIn(inner, row)) text += " [" + form(inner) + "]";
    }
    if (row.oneOf != 0 && row.oneOf == openSet) {
      items.back().insert(items.back().size() - 1, " | " + text);
      continue;
    }
    openSet = row.oneOf;
    items.push_back(row.leads ? text : row.required ? "(" + text + ")" : "[" + text + "]");
    // The server appends to the file the test's --record names.
    if (group == OptionGroup::kServe && row.leads) {
      for (const OptionRow& record : rows) {
        if (record.id == OptionId::kRecord) items.push_back(form(record));
      }
    }
  }
  return items;
}

std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : " ") + item;
  return out;
}

// "dozovu ITEM ITEM ...", broken before an item that would pass the last
// column; a broken line goes on under the first item.
std::string usageOf(OptionGroup group, std::size_t indent) {
  std::string out = "dozovu";
  std::size_t column = indent + out.size();
  const std::string under(indent + out.size() + 1, ' ');
  for (const std::string& item : usageItems(group)) {
    if (column + 1 + item.size() > kMaxLine) {
      out.append("\n").append(under).append(item);
      column = under.size() + item.size();
    } else {
      out += " " + item;
      column += 1 + item.size();
    }
  }
  return out;
}

std::string optionLines() {
  std::size_t width = 0;
  auto left = [](const OptionRow& row) {
    std::string out;
    if (row.shortName != 0) out = std::string("-") + row.shortName + ", ";
    out += std::string("--") + row.name;
    if (row.value != nullptr) out += std::string(" ") + row.value;
    return out;
  };
  // An option wider than kMaxLeft has its help on the next line, so that
  // one long name does not push every help text to the right.
  for (const OptionRow& row : optionRows()) {
    if (left(row).size() <= kMaxLeft) width = std::max(width, left(row).size() + 2);
  }
  std::string out;
  for (const OptionRow& row : optionRows()) {
    std::string l = left(row);
    // A help text's further lines stand under its first.
    std::string help = row.help;
    for (std::size_t at = help.find('\n'); at != std::string::npos; at = help.find('\n', at + 1))
      help.insert(at + 1, std::string(2 + width, ' '));
    out.append("  ").append(l);
    if (l.size() + 2 > width) {
      out.append("\n").append(2 + width, ' ');
    } else {
      out.append(width - l.size(), ' ');
    }
    out.append(help).append("\n");
  }
  return out;
}

std::string statusLines() {
  std::string out;
  for (const ExitStatusRow& row : kExitStatuses) {
    std::string status = std::to_string(row.status) + (row.plusSignal ? "+N" : "");
    std::string_view meaning = row.meaning;
    out += "  " + status + "  ";
    // Continued lines stand under the text, as the first one does.
    const std::string under(status.size() + 4, ' ');
    for (std::size_t at = 0;;) {
      std::size_t end = meaning.find('\n', at);
      out += std::string(meaning.substr(at, end - at)) + "\n";
      if (end == std::string_view::npos) break;
      at = end + 1;
      out += under;
    }
  }
  return out;
}

}  // namespace

std::string usageLine() {
  return "Pouziti: dozovu " + joined(usageItems(OptionGroup::kTest)) + " | dozovu " +
         joined(usageItems(OptionGroup::kReport)) + " | dozovu " +
         joined(usageItems(OptionGroup::kServe));
}

std::string helpText() {
  const std::string indent = "Pouziti: ";
  const std::string under(indent.size(), ' ');
  return "dozovu - casovany test inteligence na textovem terminalu (80 x 24 znaku).\n"
         "\n" +
         indent + usageOf(OptionGroup::kAlone, indent.size()) + "\n" + under +
         usageOf(OptionGroup::kTest, under.size()) + "\n" + under +
         usageOf(OptionGroup::kReport, under.size()) + "\n" + under +
         usageOf(OptionGroup::kServe, under.size()) +
         "\n"
         "\n" +
         optionLines() +
         "\n"
         "Test ma 80 otazek v osmi skupinach a trva 40 minut; cas ubiha na hornim\n"
         "radku. Na konci se ukaze pocet spravnych odpovedi, procenta a hodnoceni.\n"
         "\n"
         "Klavesy:\n"
         "  Sipka nahoru/dolu, Home, End   pohyb v nabidce\n"
         "  Enter                          potvrzeni volby nebo odpovedi\n"
         "  Backspace                      smaze celou napsanou odpoved\n"
         "  Mezernik                       dalsi obrazovka po hodnoceni\n"
         "  Ctrl+S (nebo Pause)            zastavi test do stisku dalsi klavesy\n"
         "  Ctrl+Z                         odlozi program do shellu (pokracovat: fg)\n"
         "  Ctrl+C                         ihned ukonci program\n"
         "\n"
         "Navratove hodnoty:\n" +
         statusLines() +
         "\n"
         "Prostredi: TERM (typ terminalu), NO_COLOR (bez barev).\n";
}

}  // namespace dozovu::app
