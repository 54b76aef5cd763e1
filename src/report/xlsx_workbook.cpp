#include "report/xlsx_workbook.h"

#include <dlfcn.h>
#include <xlsxwriter.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "record/record_text.h"
#include "report/report_text.h"

namespace dozovu::report {
namespace {

// The first `limit` code points of UTF-8 text.
std::string cutToChars(std::string text, std::size_t limit) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (++chars > limit) {
      text.resize(i);
      break;
    }
  }
  return text;
}

// Why the library failed, in Czech (its own texts are English and end in a
// full stop), with what the system said where it set errno.
std::string failureText(lxw_error e, int error, const char* library) {
  std::string why;
  switch (e) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
      why = "neni dost pameti";
      break;
    case LXW_ERROR_CREATING_XLSX_FILE:
      why = "soubor nelze vytvorit";
      break;
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
      why = "docasny soubor nelze vytvorit ani cist";
      break;
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_PARAMETER_ERROR:
    case LXW_ERROR_ZIP_BAD_ZIP_FILE:
    case LXW_ERROR_ZIP_INTERNAL_ERROR:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
      why = "zapis souboru selhal";
      break;
    default: {
      std::string said = record::printable(library != nullptr ? library : "");
      while (!said.empty() && (said.back() == '.' || said.back() == ' ')) said.pop_back();
      why = "knihovna sesitu ohlasila chybu (" + said + ")";
      break;
    }
  }
  if (error != 0) why += std::string(": ") + std::strerror(error);
  return why;
}

}  // namespace

// The library's functions, looked up by name; the header gives their types.
struct Workbook::Library {
  void* handle = nullptr;
  decltype(&workbook_new_opt) newOpt = nullptr;
  decltype(&workbook_add_worksheet) addWorksheet = nullptr;
  decltype(&workbook_add_format) addFormat = nullptr;
  decltype(&workbook_close) close = nullptr;
  decltype(&format_set_bold) setBold = nullptr;
  decltype(&format_set_num_format) setNumFormat = nullptr;
  decltype(&worksheet_write_string) writeString = nullptr;
  decltype(&worksheet_write_number) writeNumber = nullptr;
  decltype(&worksheet_write_boolean) writeBoolean = nullptr;
  decltype(&worksheet_write_datetime) writeDatetime = nullptr;
  decltype(&worksheet_set_column) setColumn = nullptr;
  decltype(&worksheet_freeze_panes) freezePanes = nullptr;
  decltype(&worksheet_autofilter) autofilter = nullptr;
  decltype(&lxw_strerror) strError = nullptr;
  decltype(&lxw_version_id) versionId = nullptr;

  Library() = default;
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  ~Library() {
    if (handle != nullptr) dlclose(handle);
  }

  bool load(const char* name, std::string& why) {
    handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* e = dlerror();
      why = std::string("knihovna ") + name + " neni k dispozici (Debian: balicek libxlsxwriter4)" +
            (e != nullptr ? ": " + record::printable(e) : std::string());
      return false;
    }
    bool all = true;
    auto find = [&](auto& fn, const char* symbol) {
      void* at = dlsym(handle, symbol);
      if (at == nullptr) {
        if (all) why = std::string("knihovna ") + name + " nema funkci " + symbol;
        all = false;
      }
      // The header declares each function; dlsym gives its address.
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(at);
    };
    find(newOpt, "workbook_new_opt");
    find(addWorksheet, "workbook_add_worksheet");
    find(addFormat, "workbook_add_format");
    find(close, "workbook_close");
    find(setBold, "format_set_bold");
    find(setNumFormat, "format_set_num_format");
    find(writeString, "worksheet_write_string");
    find(writeNumber, "worksheet_write_number");
    find(writeBoolean, "worksheet_write_boolean");
    find(writeDatetime, "worksheet_write_datetime");
    find(setColumn, "worksheet_set_column");
    find(freezePanes, "worksheet_freeze_panes");
    find(autofilter, "worksheet_autofilter");
    find(strError, "lxw_strerror");
    find(versionId, "lxw_version_id");
    // The workbook's temporary files are checked through the library's own
    // structures (see close), laid out as this header has them.
    if (all && versionId() != LXW_VERSION_ID) {
      why = std::string("knihovna ") + name + " je jine verze (" + std::to_string(versionId()) +
            "), nez s jakou byl program sestaven (" + std::to_string(LXW_VERSION_ID) + ")";
      all = false;
    }
    return all;
  }
};

class Workbook::Sheet {
 public:
  lxw_worksheet* sheet = nullptr;
  std::vector<void*> formats;  // per column
  lxw_row_t next = 0;
};

Workbook::~Workbook() {
  // A workbook given up half way: the library frees it only in close.
  if (workbook_ != nullptr) lib_->close(static_cast<lxw_workbook*>(workbook_));
}

std::unique_ptr<Workbook> Workbook::open(const std::string& path, std::string& why,
                                         const char* library) {
  std::unique_ptr<Workbook> book(new Workbook());
  book->lib_ = std::make_unique<Library>();
  if (!book->lib_->load(library, why)) return nullptr;
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  // The rows wait in temporary files where the report's other copies go.
  std::string tmpdir;
  if (const char* dir = std::getenv("TMPDIR"); dir != nullptr && dir[0] == '/') tmpdir = dir;
  options.tmpdir = tmpdir.empty() ? nullptr : tmpdir.data();
  options.use_zip64 = LXW_TRUE;  // a year of answers can pass 4 GB unpacked
  book->workbook_ = book->lib_->newOpt(path.c_str(), &options);
  if (book->workbook_ == nullptr) {
    why = "sesit nelze zalozit";
    return nullptr;
  }
  book->bold_ = book->lib_->addFormat(static_cast<lxw_workbook*>(book->workbook_));
  if (book->bold_ == nullptr) {
    why = "sesit nelze zalozit";
    return nullptr;
  }
  book->lib_->setBold(static_cast<lxw_format*>(book->bold_));
  book->boolean_ = book->format(kBooleanFormat);
  return book;
}

void* Workbook::format(const char* numberFormat) {
  if (numberFormat == nullptr || *numberFormat == '\0') return nullptr;
  for (auto& [text, f] : formats_) {
    if (text == numberFormat) return f;
  }
  lxw_format* f = lib_->addFormat(static_cast<lxw_workbook*>(workbook_));
  if (f == nullptr) throw WorkbookFailed{"format nelze pridat"};
  lib_->setNumFormat(f, numberFormat);
  formats_.emplace_back(numberFormat, f);
  return f;
}

Workbook::Sheet& Workbook::addSheet(const std::string& name, const std::vector<Column>& columns) {
  auto sheet = std::make_unique<Sheet>();
  sheet->sheet = lib_->addWorksheet(static_cast<lxw_workbook*>(workbook_), name.c_str());
  if (sheet->sheet == nullptr) throw WorkbookFailed{"list " + name + " nelze pridat"};
  auto check = [&](lxw_error e) {
    if (e != LXW_NO_ERROR) throw WorkbookFailed{failureText(e, 0, lib_->strError(e))};
  };
  for (std::size_t c = 0; c < columns.size(); ++c) {
    auto col = static_cast<lxw_col_t>(c);
    void* f = format(columns[c].numberFormat);
    sheet->formats.push_back(f);
    // The widths go before the first row: the constant memory mode writes
    // rows as they come.
    check(lib_->setColumn(sheet->sheet, col, col, columns[c].width, nullptr));
  }
  lib_->freezePanes(sheet->sheet, 1, 0);
  if (!columns.empty())
    check(lib_->autofilter(sheet->sheet, 0, 0, 0, static_cast<lxw_col_t>(columns.size() - 1)));
  for (std::size_t c = 0; c < columns.size(); ++c) {
    check(lib_->writeString(sheet->sheet, 0, static_cast<lxw_col_t>(c), columns[c].name.c_str(),
                            static_cast<lxw_format*>(bold_)));
  }
  sheet->next = 1;
  sheets_.push_back(std::move(sheet));
  return *sheets_.back();
}

void Workbook::row(Sheet& sheet, const std::vector<Cell>& cells) {
  if (sheet.next >= kSheetRows) throw WorkbookFailed{"list ma vic radku, nez sesit dovoli"};
  auto check = [&](lxw_error e) {
    if (e != LXW_NO_ERROR) throw WorkbookFailed{failureText(e, 0, lib_->strError(e))};
  };
  lxw_row_t r = sheet.next++;
  for (std::size_t c = 0; c < cells.size(); ++c) {
    const Cell& cell = cells[c];
    auto col = static_cast<lxw_col_t>(c);
    auto* f = static_cast<lxw_format*>(c < sheet.formats.size() ? sheet.formats[c] : nullptr);
    switch (cell.type) {
      case Cell::Type::kEmpty:
        break;
      case Cell::Type::kText: {
        // Always a text cell: nothing a record holds is read as a formula.
        std::string text = cutToChars(cellText(cell.text), kCellChars);
        if (!text.empty()) check(lib_->writeString(sheet.sheet, r, col, text.c_str(), nullptr));
        break;
      }
      case Cell::Type::kInteger:
        check(lib_->writeNumber(sheet.sheet, r, col, static_cast<double>(cell.integer), f));
        break;
      case Cell::Type::kNumber:
        check(lib_->writeNumber(sheet.sheet, r, col, cell.number, f));
        break;
      case Cell::Type::kBool:
        // With the boolean number format: a spreadsheet that takes the
        // cell's type alone (LibreOffice) shows 1 and 0 without it.
        check(lib_->writeBoolean(sheet.sheet, r, col, static_cast<int>(cell.integer),
                                 static_cast<lxw_format*>(boolean_)));
        break;
      case Cell::Type::kTime: {
        Timestamp::Civil t = cell.time.civil();
        double second = t.second + (cell.time.millis > 0 ? cell.time.millis / 1000.0 : 0.0);
        lxw_datetime when{t.year, t.month, t.day, t.hour, t.minute, second};
        check(lib_->writeDatetime(sheet.sheet, r, col, &when, f));
        break;
      }
    }
  }
}

bool Workbook::close(std::string& why) {
  // In the constant memory mode the library writes the rows to a temporary
  // file per sheet without checking those writes, and copies the file into
  // the workbook at close: a full disk or a file size limit there would give
  // a cut workbook and success. The stream's error flag keeps any failed
  // write; it is looked at before the copy. (The last row goes to the file
  // in close itself and cannot be checked so; the rest can.)
  bool written = true;
  for (const auto& sheet : sheets_) {
    std::FILE* rows = sheet->sheet->optimize_tmpfile;
    errno = 0;
    if (rows != nullptr && (std::fflush(rows) != 0 || std::ferror(rows) != 0)) {
      why = std::string("docasny soubor listu nelze zapsat") +
            (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string());
      written = false;
      break;
    }
  }
  errno = 0;
  lxw_error e = lib_->close(static_cast<lxw_workbook*>(workbook_));
  int error = errno;
  workbook_ = nullptr;
  if (!written) return false;
  if (e == LXW_NO_ERROR) return true;
  why = failureText(e, error, lib_->strError(e));
  return false;
}

}  // namespace dozovu::report
