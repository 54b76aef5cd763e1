#pragma once
// The program's end and its exit statuses, one table for every executable
// of the program (the test and the report) and for --help; a test holds
// both manual pages to it. The program leaves its run by throwing
// ProgramEnd; main and the test harness catch it, restore the terminal and
// exit with `status`.

namespace dozovu {

struct ProgramEnd {
  int status;
};

// Exit statuses.
inline constexpr int kExitOk = 0;  // an orderly end; a report that read and printed
// No usable terminal at the start, or it was lost; not enough memory; a
// report that cannot read its input or write its output.
inline constexpr int kExitFailed = 1;
inline constexpr int kExitNoTerminal = kExitFailed;  // the test's name for it
inline constexpr int kExitUsage = 2;                 // bad arguments, record path or candidate id
inline constexpr int kExitErrorStop = 3;
// The run's record could not be written whole (instead of 0 or 130).
inline constexpr int kExitRecordFault = 4;
// After a break (Ctrl+C, SIGINT), as shells report an interrupted program.
inline constexpr int kExitBreak = 130;
// Ended by signal N: this plus N, as shells report it.
inline constexpr int kExitSignalBase = 128;

// Each status with what --help says of it (Czech, ASCII; a line break
// continues under the text), in --help's order.
struct ExitStatusRow {
  int status;
  bool plusSignal;  // kExitSignalBase + the signal's number ("128+N")
  const char* meaning;
};
inline constexpr ExitStatusRow kExitStatuses[] = {
    {kExitOk, false, "radny konec"},
    {kExitFailed, false,
     "neni k dispozici terminal (nebo byl ztracen), neni dost pameti,\n"
     "prehled nelze precist nebo vypsat, server nemuze naslouchat"},
    {kExitUsage, false, "chybne argumenty, soubor zaznamu nebo ID uchazece"},
    {kExitErrorStop, false, "vnitrni chyba programu (Error 5 at pgm-ctr)"},
    {kExitRecordFault, false, "zaznam behu nesel zapsat cely"},
    {kExitBreak, false, "ukonceno klavesou Ctrl+C"},
    {kExitSignalBase, true, "ukonceno signalem N"},
};

}  // namespace dozovu
