#pragma once
// Where a report's tables go: standard output as text for people or as CSV,
// and the cells they are made of, typed for a workbook.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "report/timestamp.h"

namespace dozovu::report {

// An output that could not be written: a full disk, a closed descriptor.
struct OutputFailed {
  int error;  // errno
};

// Standard output, every write checked; the first failure throws
// OutputFailed, so that a report stops writing into nothing.
class Output {
 public:
  explicit Output(std::FILE* file);
  void write(std::string_view text);
  // Flushes and checks what is still buffered.
  void finish();
  // Whether it is a terminal: CSV printed there is cleaned as text for
  // people is (a terminal obeys what a file keeps).
  bool terminal() const { return terminal_; }

 private:
  std::FILE* file_;
  bool terminal_ = false;
};

// One cell of a table, with its type for a workbook.
struct Cell {
  enum class Type : std::uint8_t { kEmpty, kText, kInteger, kNumber, kBool, kTime };
  Type type = Type::kEmpty;
  std::string text;
  std::int64_t integer = 0;  // kInteger, and kBool as 0 or 1
  double number = 0;
  Timestamp time;
};

Cell textCell(std::string_view text);
Cell intCell(std::int64_t n);
Cell numberCell(double x);
Cell boolCell(bool b);
Cell timeCell(const Timestamp& t);

// A column of a CSV file or a workbook sheet.
struct Column {
  std::string name;
  double width = 10;              // in a workbook, in characters
  const char* numberFormat = "";  // in a workbook, for numbers and times
};

// CSV rows (RFC 4180: comma, CR LF, UTF-8 without a byte order mark)
// appended to a text.
class CsvRows {
 public:
  // `terminal`: texts with what a terminal would obey (controls, the
  // characters that turn the direction of text) made '?'.
  explicit CsvRows(bool terminal = false) : terminal_(terminal) {}
  static void header(std::string& out, const std::vector<Column>& columns);
  void append(std::string& out, const std::vector<Cell>& cells);

 private:
  bool terminal_;
  Timestamp lastTime_;
  std::string lastTimeText_;
};

// CSV on an output: one header line of the columns' names, then the rows
// as they come.
class CsvWriter {
 public:
  CsvWriter(Output& out, const std::vector<Column>& columns);
  void row(const std::vector<Cell>& cells);

 private:
  Output& out_;
  std::string line_;
  CsvRows rows_;
};

// A table for people: each column as wide as its widest cell, text to the
// left, numbers to the right, two blanks between. Every text goes through
// the record's printable(). Rows are held until print().
class TextTable {
 public:
  // `right` says which columns are aligned to the right.
  TextTable(std::vector<std::string> header, std::vector<bool> right);
  void row(std::vector<std::string> cells);
  void print(Output& out) const;
  bool empty() const { return rows_.size() <= 1; }

  // The same for a row per run, never all held: `rowAt(i, cells)` makes
  // row i, once to measure the columns and once to print it.
  using RowAt = std::function<void(std::size_t, std::vector<std::string>&)>;
  static void print(Output& out, const std::vector<std::string>& header,
                    const std::vector<bool>& right, std::size_t rows, const RowAt& rowAt);

 private:
  std::vector<std::vector<std::string>> rows_;
  std::vector<bool> right_;
};

}  // namespace dozovu::report
