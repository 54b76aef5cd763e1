// dozovu: a timed intelligence test at the text terminal.
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "app/helper_exec.h"
#include "app/options.h"
#include "app/recorded_run.h"
#include "app/report_command.h"
#include "console/program_end.h"
#include "console/terminal/resources.h"
#include "console/terminal/terminal_platform.h"
#include "record/record_file.h"
#include "record/run_recorder.h"
#include "run/program.h"

namespace {

constexpr const char* kHelp =
    "dozovu - casovany test inteligence na textovem terminalu (80 x 24 znaku).\n"
    "\n"
    "Pouziti: dozovu [-h | --help | -V | --version]\n"
    "         dozovu [--record SOUBOR [--candidate ID]] [--proctored]\n"
    "         dozovu --report SOUBOR... [--run ID] [--csv]\n"
    "                [--answers | --items | --groups] [--xlsx VYSTUP]\n"
    "         dozovu --serve [ADRESA:]PORT --record SOUBOR\n"
    "                (--candidates SEZNAM | --open) [--site SLOZKA]\n"
    "\n"
    "  --record SOUBOR    zaznam behu pripojeny na konec SOUBORu (JSON Lines)\n"
    "  --candidate ID     ID uchazece v zaznamu (kod, ne jmeno)\n"
    "  --proctored        Ctrl+C a Ctrl+Z z klavesnice nic nedelaji\n"
    "  --report SOUBOR... prehled zaznamu (- je standardni vstup)\n"
    "  --run ID           jeden beh (zacatek jeho ID, nebo ID uchazece)\n"
    "  --csv              prehled jako CSV\n"
    "  --answers          vsechny odpovedi vsech behu\n"
    "  --items            statistika uloh\n"
    "  --groups           spravne odpovedi ve skupinach kazdeho behu\n"
    "  --xlsx VYSTUP      sesit pro tabulkove programy\n"
    "  --serve [ADRESA:]PORT  server pro tridu: stranka testu, odkazy uchazecu,\n"
    "                     zaznam vsech behu, zivy prehled (adresa 127.0.0.1,\n"
    "                     neni-li uvedena); konec: Ctrl+C\n"
    "  --candidates SEZNAM  soubor s jednim ID uchazece na radek: kazdy dostane\n"
    "                     vlastni odkaz (vypsane na standardni vystup)\n"
    "  --open             misto seznamu kdokoli s libovolnym ?candidate=\n"
    "  --site SLOZKA      stranka webove verze (vychozi: nainstalovana)\n"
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
    "  1  neni k dispozici terminal (nebo byl ztracen), neni dost pameti,\n"
    "     prehled nelze precist nebo vypsat, server nemuze naslouchat\n"
    "  2  chybne argumenty, soubor zaznamu nebo ID uchazece\n"
    "  3  vnitrni chyba programu (Error 5 at pgm-ctr)\n"
    "  4  zaznam behu nesel zapsat cely\n"
    "  130  ukonceno klavesou Ctrl+C\n"
    "  128+N  ukonceno signalem N\n"
    "\n"
    "Prostredi: TERM (typ terminalu), NO_COLOR (bez barev).\n";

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
  std::set_new_handler(dozovu::endForWantOfMemory);
  using dozovu::app::Options;
  const dozovu::app::ParsedOptions parsed = dozovu::app::parseOptions(argc, argv);
  if (!parsed.error.empty()) {
    std::fputs(parsed.error.c_str(), stderr);
    return dozovu::kExitUsage;
  }
  const Options& options = parsed.options;
  switch (options.mode) {
    case Options::Mode::kHelp:
      return printOrFail(kHelp);
    case Options::Mode::kVersion:
      return printOrFail(std::string("dozovu ") + DOZOVU_VERSION + "\n");
    case Options::Mode::kReport:
      return dozovu::app::runReportCommand(options.report);
    case Options::Mode::kServe:
      // The server links the HTTP library, which the test's start never pays for.
      return dozovu::app::execHelper("dozovu-serve", argv);
    case Options::Mode::kTest:
      break;
  }

  // A file-size limit (ulimit -f) fails the record's writes instead of
  // killing the test.
  std::signal(SIGXFSZ, SIG_IGN);

  // The record file is opened before the terminal is looked at: a bad path
  // ends here, with the terminal as it was.
  std::unique_ptr<dozovu::record::RecordFile> file;
  if (options.record) {
    std::string error;
    file = dozovu::record::RecordFile::open(*options.record, error);
    if (!file) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return dozovu::kExitUsage;
    }
  }

  std::setlocale(LC_ALL, "");
  std::string error;
  // The terminal's checks change nothing on it; only once they have passed
  // does the record get its start line, and only then does the terminal
  // change: a terminal that cannot be used leaves no start line behind, and
  // a file that takes nothing ends the program with the terminal untouched.
  const std::optional<dozovu::CheckedTerminal> checked = dozovu::TerminalPlatform::check(error);
  if (!checked) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return dozovu::kExitNoTerminal;
  }
  std::unique_ptr<dozovu::record::RunRecorder> recorder;
  if (file) {
    recorder = std::make_unique<dozovu::record::RunRecorder>(
        *file, dozovu::app::terminalRunInfo(DOZOVU_VERSION, options.candidate),
        dozovu::monotonicNow);
    if (!recorder->begin()) {
      std::fprintf(stderr, "%s\n", file->fault().c_str());
      return dozovu::kExitUsage;
    }
  }
  dozovu::TerminalSettings settings;
  settings.proctored = options.proctored;
  std::unique_ptr<dozovu::TerminalPlatform> platform =
      dozovu::TerminalPlatform::take(*checked, settings, error);
  if (!platform) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return dozovu::kExitNoTerminal;
  }

  // After the terminal is given back: what went wrong with the record, and
  // the status that says so.
  auto recordFault = [&file](int status) {
    if (!file) return status;
    file->checkStillThere();
    if (file->fault().empty()) return status;
    std::fprintf(stderr, "%s\n", file->fault().c_str());
    return status == dozovu::kExitOk || status == dozovu::kExitBreak ? dozovu::kExitRecordFault
                                                                     : status;
  };
  int status = dozovu::kExitOk;
  try {
    if (recorder) {
      status = dozovu::app::runRecorded(*platform, *recorder);
    } else {
      dozovu::Program program(*platform);
      status = program.run();
    }
  } catch (const std::bad_alloc&) {
    // Thrown by hand, not by a failed new: the new-handler ends those.
    platform->restore();
    std::fprintf(stderr, "%s\n", dozovu::kNoMemory);
    return recordFault(dozovu::kExitNoTerminal);
  } catch (const std::exception& e) {
    platform->restore();
    std::fprintf(stderr, "dozovu: %s\n", e.what());
    return recordFault(dozovu::kExitNoTerminal);
  }
  platform->restore();
  status = recordFault(status);
  return status;
}
