// --help, both manual pages (English and Czech) and the option table name
// the same options, each with a value or without, and the same exit
// statuses as the program's table of them.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/help_text.h"
#include "app/options.h"
#include "console/program_end.h"

namespace dozovu::app {
namespace {

// Option names ("--record", "-h") and whether each takes a value.
using Names = std::map<std::string, bool>;

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A manual page as its sections' lines, in order (the first is NAME).
std::vector<std::vector<std::string>> sectionsOf(const std::string& page) {
  std::vector<std::vector<std::string>> sections;
  for (const std::string& line : linesOf(page)) {
    if (line.rfind(".SH ", 0) == 0) {
      sections.emplace_back();
    } else if (!sections.empty()) {
      sections.back().push_back(line);
    }
  }
  return sections;
}

// Every "\-\-name" and "\-x" of roff text, as "--name" and "-x" (a
// hyphen in a name written "\-" too).
std::set<std::string> roffNames(const std::string& text) {
  auto isLower = [](char c) { return c >= 'a' && c <= 'z'; };
  auto isAlnum = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
  std::set<std::string> out;
  for (std::size_t at = text.find("\\-"); at != std::string::npos; at = text.find("\\-", at)) {
    std::size_t i = at + 2;
    if (text.compare(i, 2, "\\-") == 0) {
      // A name may hold hyphens: "\-\-candidate\-prefix".
      std::string name;
      std::size_t end = i + 2;
      for (;;) {
        while (end < text.size() && isLower(text[end])) name += text[end++];
        if (name.empty() || text.compare(end, 2, "\\-") != 0 || end + 2 >= text.size() ||
            !isLower(text[end + 2]))
          break;
        name += '-';
        end += 2;
      }
      if (!name.empty()) out.insert("--" + name);
      at = end;
    } else {
      if (i < text.size() && isAlnum(text[i]) && (i + 1 == text.size() || !isAlnum(text[i + 1]))) {
        out.insert(std::string("-") + text[i]);
      }
      at = i;
    }
  }
  return out;
}

// The page's tagged paragraphs that name options: ".TP" and then ".B",
// ".BR" or ".BI" with an option first; ".BI" with a second argument
// gives the option a value.
Names pageOptions(const std::string& page) {
  Names out;
  const std::vector<std::string> lines = linesOf(page);
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    const std::string& tag = lines[i + 1];
    const std::size_t space = tag.find(' ');
    if (lines[i] != ".TP" || space == std::string::npos) continue;
    const std::string macro = tag.substr(0, space);
    const std::string rest = tag.substr(space + 1);
    if ((macro != ".B" && macro != ".BR" && macro != ".BI") || rest.rfind("\\-", 0) != 0) continue;
    const bool value = macro == ".BI" && rest.find('"') != std::string::npos;
    for (const std::string& n : roffNames(rest)) out[n] = value;
  }
  return out;
}

bool allDigits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The statuses a page's tagged paragraphs give (".TP", ".B 130").
std::set<int> pageStatuses(const std::string& page) {
  std::set<int> out;
  const std::vector<std::string> lines = linesOf(page);
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    const std::string& tag = lines[i + 1];
    if (lines[i] == ".TP" && tag.rfind(".B ", 0) == 0 && allDigits(tag.substr(3))) {
      out.insert(std::stoi(tag.substr(3)));
    }
  }
  return out;
}

Names tableOptions() {
  Names out;
  for (const OptionRow& row : optionRows()) {
    out[std::string("--") + row.name] = row.value != nullptr;
    if (row.shortName != 0) out[std::string("-") + row.shortName] = row.value != nullptr;
  }
  return out;
}

std::set<std::string> keysOf(const Names& names) {
  std::set<std::string> out;
  for (const auto& [name, value] : names) out.insert(name);
  return out;
}

std::vector<std::string> wordsOf(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// --help's option lines ("  -h, --help   ...", "  --run ID   ..."): the
// names, then a value's name in capitals if it takes one (an optional part
// of it in brackets: "[ADRESA:]PORT").
Names helpOptions(const std::string& help) {
  Names out;
  for (const std::string& l : linesOf(help)) {
    if (l.rfind("  -", 0) != 0) continue;
    const std::vector<std::string> words = wordsOf(l);
    std::vector<std::string> names;
    std::size_t i = 0;
    for (; i < words.size() && words[i][0] == '-'; ++i) {
      std::string n = words[i];
      if (n.back() == ',') n.pop_back();
      names.push_back(n);
    }
    const bool value =
        i < words.size() && words[i].size() > 1 &&
        words[i].find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ.[]:") == std::string::npos;
    for (const std::string& n : names) out[n] = value;
  }
  return out;
}

// The names --help's usage lines give, from "Pouziti:" to the first empty
// line.
std::set<std::string> helpUsageNames(const std::string& help) {
  std::set<std::string> out;
  bool in = false;
  for (const std::string& l : linesOf(help)) {
    if (l.rfind("Pouziti:", 0) == 0) in = true;
    if (in && l.empty()) break;
    if (!in) continue;
    std::string bare = l;
    for (char& c : bare) {
      if (c == '[' || c == ']' || c == '(' || c == ')' || c == '|') c = ' ';
    }
    for (const std::string& w : wordsOf(bare)) {
      if (w[0] == '-') out.insert(w);
    }
  }
  return out;
}

// --help's statuses, under "Navratove hodnoty:" ("  130  ...").
std::set<int> helpStatuses(const std::string& help) {
  std::set<int> out;
  bool in = false;
  for (const std::string& l : linesOf(help)) {
    if (l == "Navratove hodnoty:") in = true;
    const std::vector<std::string> words = wordsOf(l);
    if (in && l.rfind("  ", 0) == 0 && !words.empty() && allDigits(words[0])) {
      out.insert(std::stoi(words[0]));
    }
  }
  return out;
}

struct Page {
  const char* name;
  std::string text;
};

std::vector<Page> pages() {
  const std::string docs = std::string(DOZOVU_SOURCE_DIR) + "/docs/";
  return {{"English", fileText(docs + "dozovu.6")}, {"Czech", fileText(docs + "cs/dozovu.6")}};
}

TEST(ManualPagesTest, HelpPagesAndTableNameTheSameOptions) {
  const Names table = tableOptions();
  const std::string help = helpText();
  ASSERT_FALSE(table.empty());
  EXPECT_EQ(helpOptions(help), table) << help;
  EXPECT_EQ(helpUsageNames(help), keysOf(table)) << "the usage of --help";
  for (const Page& page : pages()) {
    SCOPED_TRACE(page.name);
    ASSERT_FALSE(page.text.empty()) << "no manual page";
    EXPECT_EQ(pageOptions(page.text), table) << "the options' paragraphs";
    const auto sections = sectionsOf(page.text);
    ASSERT_GE(sections.size(), 2u);
    std::string synopsis;
    for (const std::string& l : sections[1]) synopsis += l + "\n";
    EXPECT_EQ(roffNames(synopsis), keysOf(table)) << "the synopsis";
  }
}

TEST(ManualPagesTest, HelpPagesAndTableGiveTheSameExitStatuses) {
  std::set<int> table;
  for (const ExitStatusRow& row : kExitStatuses) {
    if (!row.plusSignal) table.insert(row.status);
  }
  EXPECT_TRUE(table.count(kExitRecordFault) == 1 && table.count(kExitBreak) == 1);
  EXPECT_EQ(helpStatuses(helpText()), table);
  for (const Page& page : pages()) {
    SCOPED_TRACE(page.name);
    EXPECT_EQ(pageStatuses(page.text), table);
  }
}

}  // namespace
}  // namespace dozovu::app
