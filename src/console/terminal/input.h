#pragma once
// TerminalInput: the input side of the terminal backend: reads the tty without
// waiting longer than asked, feeds KeyDecoder, and turns what arrived (bytes
// and signals) into input events. It keeps no rules of its own: the input gate
// judges the events. No curses here.
#include <cstddef>
#include <optional>
#include <vector>

#include "console/key_decoder.h"
#include "console/platform.h"
#include "console/terminal/screen_news.h"
#include "console/terminal/tty_signals.h"

namespace dozovu {

// Where the input takes its time and the signals' news from (the tty).
class SignalSource {
 public:
  virtual ~SignalSource() = default;
  virtual Nanos now() = 0;
  virtual SignalNews takeSignals() = 0;
};

class TerminalInput {
 public:
  // Bytes read at most per look, so that a paste cannot hold the program.
  static constexpr std::size_t kReadPerLook = std::size_t{16} * 1024;

  // Reads `fd`; also wakes on `wakeFd` (the self-pipe of the signals).
  TerminalInput(int fd, int wakeFd, SignalSource& signals)
      : fd_(fd), wakeFd_(wakeFd), signals_(&signals) {}

  void setUtf8(bool utf8) { decoder_ = KeyDecoder(utf8); }
  // Proctored: Ctrl+C and Ctrl+Z from the keyboard (bytes 3 and 26) are
  // dropped; SIGINT and SIGTSTP still give a break and a suspension.
  void setProctored(bool proctored) { proctored_ = proctored; }

  // Appends what has arrived: a break for SIGINT, a suspension for SIGTSTP,
  // then the decoded keys (a lone Esc once its delay has passed), and kLost
  // for the end of input or a terminal that hung up. Never waits.
  void take(std::vector<InputEvent>& out, ScreenNews& screen);
  // Blocks until the tty or a signal has something, `deadline` passes or a
  // held Esc is due; then as take().
  void await(std::optional<Nanos> deadline, std::vector<InputEvent>& out, ScreenNews& screen);

 private:
  void readTty(std::vector<InputEvent>& out);
  void expireIfDue(std::vector<InputEvent>& out);
  void deliver(std::vector<InputEvent>& out);
  void block(std::optional<Nanos> deadline);

  int fd_;
  int wakeFd_;
  SignalSource* signals_;
  KeyDecoder decoder_;
  bool lost_ = false;
  bool proctored_ = false;
  std::vector<KeyEvent> decoded_;  // reused from look to look
};

}  // namespace dozovu
