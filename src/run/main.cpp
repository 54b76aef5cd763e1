// dozovu: a timed intelligence test at the text terminal.
#include <clocale>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "console/program_end.h"
#include "console/terminal/terminal_platform.h"
#include "record/record_main.h"
#include "record/recorded_run.h"
#include "run/program.h"

namespace {

constexpr const char* kHelp =
    "dozovu - casovany test inteligence na textovem terminalu (80 x 24 znaku).\n"
    "\n"
    "Pouziti: dozovu [--help | --version]\n"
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

}  // namespace

int main(int argc, char** argv) {
  // --record and --report: the report and any bad record file end here.
  dozovu::record::RecordStart record;
  if (auto done = dozovu::record::handleRecordOptions(argc, argv, record)) return *done;

  if (argc > 1 && !record.file) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
      std::fputs(kHelp, stdout);
      return dozovu::kExitOk;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
      std::printf("dozovu %s\n", DOZOVU_VERSION);
      return dozovu::kExitOk;
    }
    std::fprintf(stderr, "Pouziti: dozovu [--help | --version]\n");
    return dozovu::kExitUsage;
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
          *platform, *record.file, dozovu::record::RunInfo::ofThisRun(DOZOVU_VERSION, record.candidate));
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
