/*
 * Turns typed cells into CSV bytes and rows of strings into aligned text, and sends both through
 * one checked output. CSV goes out as it comes: each row is built in a reused line and written at
 * once. A text table has to see all its cells before the first line can be printed, because the
 * widths depend on them. A failed write throws OutputFailed, but bytes still buffered are checked
 * only by finish(), so that call belongs after the last write.
 */
#include "report/report_output.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "record/record_text.h"
#include "report/display_width.h"
#include "report/report_text.h"

namespace dozovu::report {

Output::Output(std::FILE* file) : file_(file) {
  // A null file gives descriptor -1, so isatty() is not asked and the output counts as no
  // terminal.
  int fd = file != nullptr ? fileno(file) : -1;
  terminal_ = fd >= 0 && ::isatty(fd) == 1;
}

void Output::write(std::string_view text) {
  if (text.empty()) return;
  // Cleared so that an error left by an earlier call is not reported as this one's; a short write
  // that sets no errno becomes EIO.
  errno = 0;
  // One thread writes a report's output: no lock a write.
  if (fwrite_unlocked(text.data(), 1, text.size(), file_) != text.size())
    throw OutputFailed{errno != 0 ? errno : EIO};
}

void Output::finish() {
  errno = 0;
  // ferror() also catches a failure that the stream remembers from before, when the flush itself
  // has nothing left to write.
  if (std::fflush(file_) != 0 || std::ferror(file_) != 0)
    throw OutputFailed{errno != 0 ? errno : EIO};
}

Cell textCell(std::string_view text) {
  Cell c;
  c.type = Cell::Type::kText;
  c.text = text;
  return c;
}

Cell intCell(std::int64_t n) {
  Cell c;
  c.type = Cell::Type::kInteger;
  c.integer = n;
  return c;
}

Cell numberCell(double x) {
  Cell c;
  c.type = Cell::Type::kNumber;
  c.number = x;
  return c;
}

Cell boolCell(bool b) {
  Cell c;
  c.type = Cell::Type::kBool;
  c.integer = b ? 1 : 0;
  return c;
}

Cell timeCell(const Timestamp& t) {
  Cell c;
  c.type = Cell::Type::kTime;
  c.time = t;
  return c;
}

namespace {

// Printable ASCII without a comma or a quote: the cell as it is.
bool plainCsv(std::string_view text) {
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    // Control bytes, line ends among them, and each byte of a multibyte UTF-8 character send the
    // cell the slower way. Empty text passes as plain.
    if (c < 0x20 || c >= 0x7F || c == ',' || c == '"') return false;
  }
  return true;
}

}  // namespace

void CsvRows::header(std::string& out, const std::vector<Column>& columns) {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i > 0) out += ',';
    appendCsvField(out, columns[i].name);
  }
  out += "\r\n";
}

void CsvRows::append(std::string& out, const std::vector<Cell>& cells) {
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) out += ',';
    const Cell& c = cells[i];
    switch (c.type) {
      // Adds nothing, but the comma before it is already written, so later cells keep their
      // columns: 1, empty, 3 gives 1,,3.
      case Cell::Type::kEmpty:
        break;
      case Cell::Type::kText:
        if (plainCsv(c.text)) {
          out.append(c.text);  // most cells: printable ASCII, nothing to quote
        } else {
          appendCsvField(out, terminal_ ? record::printable(c.text) : cellText(c.text));
        }
        break;
      case Cell::Type::kInteger:
      case Cell::Type::kBool:
        out += integerText(c.integer);
        break;
      case Cell::Type::kNumber:
        out += shortestText(c.number);
        break;
      // The empty-text test covers the first time cell, which could equal the default lastTime_
      // before any text was made.
      case Cell::Type::kTime:
        // A run's rows repeat its start: written once.
        if (!(c.time == lastTime_) || lastTimeText_.empty()) {
          lastTime_ = c.time;
          lastTimeText_ = c.time.isoText();
        }
        out += lastTimeText_;
        break;
    }
  }
  out += "\r\n";
}

CsvWriter::CsvWriter(Output& out, const std::vector<Column>& columns)
    : out_(out), rows_(out.terminal()) {
  // The header is written during construction, so merely making a CsvWriter can throw
  // OutputFailed.
  CsvRows::header(line_, columns);
  out_.write(line_);
}

void CsvWriter::row(const std::vector<Cell>& cells) {
  line_.clear();
  rows_.append(line_, cells);
  out_.write(line_);
}

TextTable::TextTable(std::vector<std::string> header, std::vector<bool> right)
    : right_(std::move(right)) {
  // The header is row 0: it is measured like the others, and empty() therefore compares with one
  // row, not none.
  rows_.push_back(std::move(header));
}

void TextTable::row(std::vector<std::string> cells) {
  rows_.push_back(std::move(cells));
}

namespace {

void measure(std::vector<std::size_t>& widths, const std::vector<std::string>& row) {
  for (std::size_t c = 0; c < row.size() && c < widths.size(); ++c)
    widths[c] = std::max(widths[c], displayWidth(row[c]));
}

void printRow(Output& out, const std::vector<std::size_t>& widths, const std::vector<bool>& right,
              const std::vector<std::string>& row, std::string& line) {
  line.clear();
  for (std::size_t c = 0; c < row.size() && c < widths.size(); ++c) {
    if (c > 0) line += "  ";
    // With widths 5 and 3, "ab" on the left and "7" on the right give ab, seven blanks, 7. Blanks
    // at the line's end are then cut, so a short last cell leaves none.
    line += paddedText(row[c], widths[c], right[c]);
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  line += '\n';
  out.write(line);
}

}  // namespace

void TextTable::print(Output& out) const {
  // The number of columns comes from right_; cells beyond it are neither measured nor printed, and
  // a shorter row just ends early.
  std::vector<std::size_t> widths(right_.size(), 0);
  for (const auto& row : rows_) measure(widths, row);
  std::string line;
  for (const auto& row : rows_) printRow(out, widths, right_, row, line);
}

// Each row is made twice, so rowAt must give the same cells both times, or the widths no longer
// fit. It gets an empty vector and has only to append.
void TextTable::print(Output& out, const std::vector<std::string>& header,
                      const std::vector<bool>& right, std::size_t rows, const RowAt& rowAt) {
  std::vector<std::size_t> widths(right.size(), 0);
  measure(widths, header);
  std::vector<std::string> cells;
  for (std::size_t i = 0; i < rows; ++i) {
    cells.clear();
    rowAt(i, cells);
    measure(widths, cells);
  }
  std::string line;
  printRow(out, widths, right, header, line);
  for (std::size_t i = 0; i < rows; ++i) {
    cells.clear();
    rowAt(i, cells);
    printRow(out, widths, right, cells, line);
  }
}

}  // namespace dozovu::report
