// --help, both manual pages (English and Czech) and the option table name
// the same options, each with a value or without, and the same exit
// statuses as the program's table of them.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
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

// Every "\-\-name" and "\-x" of roff text.
std::set<std::string> roffNames(const std::string& text) {
  static const std::regex name(R"(\\-(\\-[a-z]+|[a-zA-Z]\b))");
  std::set<std::string> out;
  for (std::sregex_iterator i(text.begin(), text.end(), name), end; i != end; ++i) {
    std::string n = (*i)[1];
    for (std::size_t at; (at = n.find("\\-")) != std::string::npos;) n.replace(at, 2, "-");
    out.insert("-" + n);
  }
  return out;
}

// The page's tagged paragraphs that name options: ".TP" and then ".B",
// ".BR" or ".BI" with an option first; ".BI" with a second argument
// gives the option a value.
Names pageOptions(const std::string& page) {
  static const std::regex tag(R"(^\.(B|BR|BI) (\\-\S+)(.*)$)");
  Names out;
  const std::vector<std::string> lines = linesOf(page);
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    std::smatch m;
    if (lines[i] != ".TP" || !std::regex_match(lines[i + 1], m, tag)) continue;
    const bool value = m[1] == "BI" && !std::string(m[3]).empty();
    for (const std::string& n : roffNames(m[2].str() + m[3].str())) out[n] = value;
  }
  return out;
}

// The statuses a page's tagged paragraphs give (".TP", ".B 130").
std::set<int> pageStatuses(const std::string& page) {
  static const std::regex tag(R"(^\.B ([0-9]+)$)");
  std::set<int> out;
  const std::vector<std::string> lines = linesOf(page);
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    std::smatch m;
    if (lines[i] == ".TP" && std::regex_match(lines[i + 1], m, tag)) out.insert(std::stoi(m[1]));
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

// --help's option lines ("  -h, --help   ...", "  --run ID   ...").
Names helpOptions(const std::string& help) {
  static const std::regex line(R"(^  ((-[a-zA-Z], )?--[a-z]+)( [A-Z][A-Z.]*)? +\S.*$)");
  static const std::regex name(R"(--?[a-zA-Z]+)");
  Names out;
  for (const std::string& l : linesOf(help)) {
    std::smatch m;
    if (!std::regex_match(l, m, line)) continue;
    const std::string names = m[1];
    for (std::sregex_iterator i(names.begin(), names.end(), name), end; i != end; ++i) {
      out[i->str()] = m[3].matched;
    }
  }
  return out;
}

// --help's usage lines, from "Pouziti:" to the first empty line.
std::string helpUsage(const std::string& help) {
  std::string usage;
  bool in = false;
  for (const std::string& l : linesOf(help)) {
    if (l.rfind("Pouziti:", 0) == 0) in = true;
    if (in && l.empty()) break;
    if (in) usage += l + "\n";
  }
  return usage;
}

// --help's statuses, under "Navratove hodnoty:" ("  130  ...").
std::set<int> helpStatuses(const std::string& help) {
  static const std::regex line(R"(^  ([0-9]+)  .*$)");
  std::set<int> out;
  bool in = false;
  for (const std::string& l : linesOf(help)) {
    if (l == "Navratove hodnoty:") in = true;
    std::smatch m;
    if (in && std::regex_match(l, m, line)) out.insert(std::stoi(m[1]));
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
  std::set<std::string> inUsage;
  for (const std::string& l : linesOf(helpUsage(help))) {
    static const std::regex name(R"((^|[ \[])(--?[a-zA-Z]+))");
    for (std::sregex_iterator i(l.begin(), l.end(), name), end; i != end; ++i) {
      inUsage.insert((*i)[2]);
    }
  }
  EXPECT_EQ(inUsage, keysOf(table)) << "the usage of --help";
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
