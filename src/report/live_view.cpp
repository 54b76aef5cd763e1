#include "report/live_view.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "console/utf8.h"
#include "record/record_text.h"
#include "report/display_width.h"
#include "report/record_reader.h"
#include "report/report_pass.h"
#include "report/report_text.h"
#include "report/report_views.h"
#include "report/table_zone.h"

namespace dozovu::report {
namespace {

volatile std::sig_atomic_t gStop = 0;
volatile std::sig_atomic_t gResized = 0;
extern "C" void onStop(int /*signal*/) {
  gStop = 1;
}
extern "C" void onResize(int /*signal*/) {
  gResized = 1;
}

// How often the records are looked at for a change.
constexpr int kLookMs = 500;

// What a record file is now: a change of any of it is read again.
struct FileState {
  bool present = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  std::int64_t modifiedNs = 0;
  bool operator==(const FileState&) const = default;
};
FileState stateOf(const std::string& name) {
  FileState s;
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0) return s;
  s.present = true;
  s.device = st.st_dev;
  s.inode = st.st_ino;
  s.size = st.st_size;
  s.modifiedNs = std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
  return s;
}

// The terminal set for the view, and back as it was however the view ends
// (the alternate screen left, the cursor shown, typed keys echoed again).
class ViewTerminal {
 public:
  explicit ViewTerminal(std::FILE* out) : out_(out) {
    if (::isatty(STDIN_FILENO) == 1 && ::tcgetattr(STDIN_FILENO, &saved_) == 0) {
      termios quiet = saved_;
      quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);  // typed keys would break the table
      restore_ = ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet) == 0;
    }
    std::fputs("\033[?1049h\033[?25l", out_);
    std::fflush(out_);
  }
  ~ViewTerminal() {
    std::fputs("\033[?25h\033[?1049l", out_);
    std::fflush(out_);
    if (restore_) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  }
  ViewTerminal(const ViewTerminal&) = delete;
  ViewTerminal& operator=(const ViewTerminal&) = delete;

 private:
  std::FILE* out_;
  termios saved_{};
  bool restore_ = false;
};

// The signals that end the view, and the size's change, caught while it
// lives.
class ViewSignals {
 public:
  ViewSignals() {
    gStop = 0;
    gResized = 0;
    struct sigaction stop {};
    stop.sa_handler = onStop;
    sigemptyset(&stop.sa_mask);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(s, &stop, &saved_[index(s)]);
    struct sigaction resize {};
    resize.sa_handler = onResize;
    sigemptyset(&resize.sa_mask);
    ::sigaction(SIGWINCH, &resize, &savedWinch_);
  }
  ~ViewSignals() {
    for (int s : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(s, &saved_[index(s)], nullptr);
    ::sigaction(SIGWINCH, &savedWinch_, nullptr);
  }
  ViewSignals(const ViewSignals&) = delete;
  ViewSignals& operator=(const ViewSignals&) = delete;

 private:
  static std::size_t index(int s) { return s == SIGINT ? 0 : s == SIGTERM ? 1 : 2; }
  struct sigaction saved_[3]{};
  struct sigaction savedWinch_ {};
};

// The text cut to `columns` terminal columns.
std::string cutTo(const std::string& text, std::size_t columns) {
  std::string shown;
  std::size_t used = 0;
  std::string_view rest = text;
  while (!rest.empty()) {
    std::optional<Utf8Character> c = decodeUtf8First(rest);
    std::size_t length = c ? c->length : 1;
    std::size_t w = c ? static_cast<std::size_t>(columnsOf(c->codePoint)) : 1;
    if (used + w > columns) break;
    used += w;
    shown.append(rest.substr(0, length));
    rest.remove_prefix(length);
  }
  return shown;
}

// The table's columns and the last item reached of a run that has not ended,
// what a class's progress shows first on the left: a narrow terminal cuts
// the columns on the right.
std::vector<TextColumn<RunSummary>> liveColumns() {
  std::vector<TextColumn<RunSummary>> table = runText();
  auto column = [&](std::string_view header) {
    for (const TextColumn<RunSummary>& c : table) {
      if (header == c.header) return c;
    }
    return table.front();
  };
  TextColumn<RunSummary> item{"Otazka", true, [](const RunSummary& r) {
                                return !r.hasEnd && r.lastItem() > 0 ? integerText(r.lastItem())
                                                                     : std::string();
                              }};
  return {column("Beh"),  column("Uchazec"),  column("Konec"),  item,
          column("Body"), column("Odpovedi"), column("Cas"),    column("Prestavky"),
          column("%"),    column("Pasmo"),    column("Zacatek")};
}

// One look at the records: the whole view, as lines for the screen.
std::vector<std::string> view(const ReportRequest& request) {
  std::vector<std::string> lines;
  std::vector<std::unique_ptr<InputFile>> inputs;
  std::vector<std::string> problems;
  for (const std::string& name : request.files) {
    std::string why;
    std::unique_ptr<InputFile> in = InputFile::open(name, why);
    if (in) {
      inputs.push_back(std::move(in));
    } else {
      problems.push_back("zaznam '" + record::printable(name) + "' nelze cist: " + why);
    }
  }
  RunStore store;
  std::uint64_t damaged = 0;
  if (!inputs.empty()) {
    Messages quiet(nullptr, false, [] { return std::int64_t{0}; });
    RecordReader reader(inputs, store, quiet);
    EveryRun sink(store, nullptr, false);
    reader.pass(sink, true);
    sink.finish();
    store.settle();
    damaged = reader.linesDamaged();
  }
  std::time_t now = std::time(nullptr);
  std::string title =
      "dozovu --report --follow: " + integerText(static_cast<std::int64_t>(store.runs().size())) +
      " behu, obnoveno " + zonedText(Timestamp::utcAt(now)).substr(11) + " (" + tableZone().name() +
      "); konec: Ctrl+C";
  lines.push_back(title);
  for (const std::string& p : problems) lines.push_back("pozor: " + p);
  if (damaged > 0) {
    lines.push_back("pozor: poskozenych radku " + integerText(static_cast<std::int64_t>(damaged)) +
                    " (vypise je dozovu --report bez --follow)");
  }
  lines.emplace_back();
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* table = open_memstream(&text, &size);
  if (table != nullptr) {
    {
      Output out(table);
      printText(out, liveColumns(), allRuns(store));
    }
    std::fclose(table);
    std::string_view rows(text, size);
    while (!rows.empty()) {
      std::size_t end = rows.find('\n');
      lines.emplace_back(rows.substr(0, end));
      rows.remove_prefix(end == std::string_view::npos ? rows.size() : end + 1);
    }
    std::free(text);
  }
  return lines;
}

// The lines on the screen at once, cut to its size; the latest runs shown
// when not all fit (the header stays).
void paint(std::FILE* out, const std::vector<std::string>& lines) {
  winsize size{};
  std::size_t rows = 24;
  std::size_t columns = 80;
  if (::ioctl(fileno(out), TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows = size.ws_row;
    columns = size.ws_col;
  }
  std::vector<std::string> shown = lines;
  std::size_t head = 0;
  while (head < shown.size() && !shown[head].empty()) ++head;
  head = std::min(shown.size(), head + 2);  // the blank line and the table's header
  if (shown.size() > rows && rows > head) {
    shown.erase(shown.begin() + static_cast<std::ptrdiff_t>(head),
                shown.begin() + static_cast<std::ptrdiff_t>(head + shown.size() - rows));
  }
  std::string frame = "\033[H";
  for (std::size_t i = 0; i < shown.size() && i < rows; ++i) {
    if (i > 0) frame += "\r\n";
    frame += cutTo(shown[i], columns) + "\033[K";
  }
  frame += "\033[J";
  std::fwrite(frame.data(), 1, frame.size(), out);
  std::fflush(out);
}

}  // namespace

int followRecords(const ReportRequest& request, std::FILE* out, std::FILE* err) {
  if (::isatty(fileno(out)) != 1) {
    std::fputs("dozovu: --follow potrebuje terminal na standardnim vystupu.\n", err);
    return kReportUsage;
  }
  ViewSignals signals;
  ViewTerminal terminal(out);
  std::vector<FileState> seen;
  bool first = true;
  while (gStop == 0) {
    std::vector<FileState> now;
    for (const std::string& name : request.files) now.push_back(stateOf(name));
    if (first || now != seen || gResized != 0) {
      gResized = 0;
      first = false;
      seen = now;
      paint(out, view(request));
    }
    // A signal ends the wait at once.
    ::poll(nullptr, 0, kLookMs);
  }
  return kReportOk;
}

}  // namespace dozovu::report
