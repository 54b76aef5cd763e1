#pragma once
// An Office Open XML workbook written with libxlsxwriter in its constant
// memory mode: rows go out in order, sheet by sheet, and are not kept.
//
// The library is loaded when a workbook is asked for (dlopen of
// libxlsxwriter.so.4), never at a normal start: the test itself must not
// pay for it (libxlsxwriter brings the zip and TLS libraries with it), and
// a machine without it still runs the test and every other report.
#include <memory>
#include <string>
#include <vector>

#include "report/report_output.h"

namespace dozovu::report {

inline constexpr const char* kXlsxLibrary = "libxlsxwriter.so.4";
// The most rows a sheet holds, the header's among them.
inline constexpr std::size_t kSheetRows = 1048576;
// The most characters a cell holds.
inline constexpr std::size_t kCellChars = 32767;
// The number format of true and false cells: the one spreadsheets write for
// booleans, and read back as such.
inline constexpr const char* kBooleanFormat = "\"TRUE\";\"TRUE\";\"FALSE\"";

// A workbook fault: what the library said.
struct WorkbookFailed {
  std::string why;
};

class Workbook {
 public:
  class Sheet;

  ~Workbook();
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;

  // The library `library` (kXlsxLibrary but in tests), or null with the
  // reason in `why`.
  static std::unique_ptr<Workbook> open(const std::string& path, std::string& why,
                                        const char* library = kXlsxLibrary);

  // A sheet with its header row (bold, frozen) and the columns' widths; in
  // the order added. Throws WorkbookFailed.
  Sheet& addSheet(const std::string& name, const std::vector<Column>& columns);
  // The next row of `sheet`. Throws WorkbookFailed.
  void row(Sheet& sheet, const std::vector<Cell>& cells);
  // Writes the file; false with the reason (a full disk) in `why`.
  bool close(std::string& why);

 private:
  struct Library;
  Workbook() = default;
  void* format(const char* numberFormat);

  std::unique_ptr<Library> lib_;
  void* workbook_ = nullptr;
  void* bold_ = nullptr;
  void* boolean_ = nullptr;
  std::vector<std::pair<std::string, void*>> formats_;
  std::vector<std::unique_ptr<Sheet>> sheets_;
};

}  // namespace dozovu::report
