// dozovu: a timed intelligence test at the text terminal.
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "console/program_end.h"
#include "console/terminal/terminal_platform.h"
#include "record/record_main.h"
#include "record/recorded_run.h"
#include "run/program.h"

namespace {

constexpr const char* kHelp =
    "dozovu - casovany test inteligence na textovem terminalu (80 x 24 znaku).\n"
    "\n"
    "Pouziti: dozovu [-h | --help | -V | --version]\n"
    "         dozovu --record SOUBOR [--candidate ID]   zaznam behu do SOUBORu\n"
    "         dozovu --report SOUBOR [--run ID] [--csv] prehled zaznamu\n"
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
    "Navratove hodnoty:\n"
    "  0  radny konec\n"
    "  1  neni k dispozici terminal (nebo byl ztracen)\n"
    "  2  chybne argumenty\n"
    "  3  vnitrni chyba programu (Error 5 at pgm-ctr)\n"
    "  130  ukonceno klavesou Ctrl+C\n"
    "\n"
    "Prostredi: TERM (typ terminalu), NO_COLOR (bez barev).\n";

// What the command line asks for.
struct Options {
  bool help = false;
  bool version = false;
};

// Reads the command line into `options`; returns the first argument it does
// not understand, or nullptr when all were understood.
const char* parseArguments(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      options.help = true;
    } else if (arg == "-V" || arg == "--version") {
      options.version = true;
    } else {
      return argv[i];
    }
  }
  return nullptr;
}

// Writes `text` to stdout; a write that fails (a full disk, a closed pipe)
// is reported, since a caller reading the output would otherwise get nothing
// with status 0.
int printOrFail(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    std::fprintf(stderr, "dozovu: nelze zapsat na standardni vystup: %s\n", std::strerror(errno));
    // The same status as a lost terminal: the output did not reach anyone.
    return dozovu::kExitNoTerminal;
  }
  return dozovu::kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
  // --record and --report: the report and any bad record file end here.
  dozovu::record::RecordStart record;
  if (auto done = dozovu::record::handleRecordOptions(argc, argv, record)) return *done;

  if (!record.file) {
    Options options;
    if (const char* bad = parseArguments(argc, argv, options)) {
      std::fprintf(stderr, "dozovu: neznamy argument '%s'; viz dozovu --help\n", bad);
      return dozovu::kExitUsage;
    }
    if (options.help) return printOrFail(kHelp);
    if (options.version) return printOrFail(std::string("dozovu ") + DOZOVU_VERSION + "\n");
  }

  std::setlocale(LC_ALL, "");
  std::string error;
  std::unique_ptr<dozovu::TerminalPlatform> platform = dozovu::TerminalPlatform::open(error);
  if (!platform) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return dozovu::kExitNoTerminal;
  }

  int status = dozovu::kExitOk;
  try {
    if (record.file) {
      status = dozovu::record::runRecorded(
          *platform, *record.file,
          dozovu::record::RunInfo::ofThisRun(DOZOVU_VERSION, record.candidate));
    } else {
      dozovu::Program program(*platform);
      status = program.run();
    }
  } catch (const std::exception& e) {
    platform->restore();
    std::fprintf(stderr, "dozovu: %s\n", e.what());
    dozovu::record::reportRecordFailure(record);
    return dozovu::kExitNoTerminal;
  }
  platform->restore();
  dozovu::record::reportRecordFailure(record);
  return status;
}
