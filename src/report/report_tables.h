#pragma once
// A report's tables described once and rendered three ways. A table is a
// list of columns, each with its name, its width and number format in a
// workbook, where it appears (CSV, workbook, both) and how its typed cell is
// made from a row; CSV and a sheet take the same cells. The text for people
// is its own list of columns (Czech headers, alignment, the text of a cell).
#include <cstdint>
#include <string>
#include <vector>

#include "report/report_output.h"

namespace dozovu::report {

// Where a column appears; kWithNorms marks one that appears only when the
// report is asked for norms (given in `where` then).
enum Where : std::uint8_t { kInCsv = 1, kInBook = 2, kInBoth = 3, kWithNorms = 4 };
inline constexpr auto kNormsInBoth = static_cast<Where>(kInBoth | kWithNorms);
// A text column shown only with norms (kWithNorms), or only when a
// candidate of the view has more than one run (kWithTakes).
inline constexpr std::uint8_t kWithTakes = 8;

template <typename Row>
struct TableColumn {
  Column column;
  Where in;
  void (*cell)(const Row& row, Cell& cell);  // `cell` empty when called
};

template <typename Row>
using Table = std::vector<TableColumn<Row>>;

// A table's columns for CSV or a workbook, and its rows' cells, the cells
// kept from row to row.
template <typename Row>
class TableRows {
 public:
  TableRows(const Table<Row>& table, int where) {
    for (const TableColumn<Row>& c : table) {
      if ((c.in & where & kInBoth) == 0 || (c.in & ~where & kWithNorms) != 0) continue;
      columns_.push_back(c.column);
      cellOf_.push_back(c.cell);
    }
    cells_.resize(columns_.size());
  }
  const std::vector<Column>& columns() const { return columns_; }
  const std::vector<Cell>& cells(const Row& row) {
    for (std::size_t i = 0; i < cells_.size(); ++i) {
      Cell& c = cells_[i];
      c.type = Cell::Type::kEmpty;
      cellOf_[i](row, c);
    }
    return cells_;
  }

 private:
  std::vector<Column> columns_;
  std::vector<void (*)(const Row&, Cell&)> cellOf_;
  std::vector<Cell> cells_;
};

// A column of a text table for people.
template <typename Row>
struct TextColumn {
  const char* header;
  bool right;  // aligned to the right (numbers)
  std::string (*text)(const Row& row);
  bool zoned = false;     // its times are in the table's zone, named in the header
  std::uint8_t when = 0;  // 0: always; else kWithNorms or kWithTakes
};

// A header as printed: a column of times names the zone they are in.
std::string headerText(const char* header, bool zoned);

// A text table of `rows`, each column as wide as its widest cell; the
// columns shown only `when` something is, where `shown` has it.
template <typename Row>
void printText(Output& out, const std::vector<TextColumn<Row>>& all,
               const std::vector<const Row*>& rows, std::uint8_t shown = 0) {
  std::vector<const TextColumn<Row>*> columns;
  std::vector<std::string> header;
  std::vector<bool> right;
  for (const TextColumn<Row>& c : all) {
    if ((c.when & ~shown) != 0) continue;
    columns.push_back(&c);
    header.push_back(headerText(c.header, c.zoned));
    right.push_back(c.right);
  }
  TextTable::print(out, header, right, rows.size(),
                   [&](std::size_t i, std::vector<std::string>& row) {
                     row.clear();
                     for (const TextColumn<Row>* c : columns) row.push_back(c->text(*rows[i]));
                   });
}

// The cell setters the tables use.
inline void setText(Cell& c, std::string_view text) {
  c.type = Cell::Type::kText;
  c.text.assign(text);
}
inline void setInt(Cell& c, std::int64_t n) {
  c.type = Cell::Type::kInteger;
  c.integer = n;
}
inline void setNumber(Cell& c, double x) {
  c.type = Cell::Type::kNumber;
  c.number = x;
}
inline void setBool(Cell& c, bool b) {
  c.type = Cell::Type::kBool;
  c.integer = b ? 1 : 0;
}
inline void setTime(Cell& c, const Timestamp& t) {
  c.type = Cell::Type::kTime;
  c.time = t;
}

}  // namespace dozovu::report
